// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/keychain_secret_store.h"

#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// Starts `job` and answers once: with its outcome, or with a failure when the
// time is up (a late outcome is then dropped).
void run(QKeychain::Job* job, int timeLimitMs, QObject* context, SecretStore::Done done)
{
    // Shared by the job's handler and the timer, both of which run after this function has
    // returned; whichever comes first sets it.
    auto answered = std::make_shared<bool>(false);
    // The job is not tied to the context's lifetime, so it may finish after the context is gone;
    // the outcome is then discarded.
    QPointer<QObject> guard(context);
    auto answer = [answered, guard, done](const SecretAnswer& a) {
        if (*answered)
            return;
        *answered = true;
        if (guard)
            done(a);
    };
    // The job deletes itself after finishing, so nobody else may delete it.
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, job, [answer](QKeychain::Job* finished) {
        SecretAnswer a;
        switch (finished->error()) {
        case QKeychain::NoError:
            a.ok = true;
            // The cast is null for write and delete jobs, so their answers carry no value.
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
                a.value = read->textData();
            break;
        case QKeychain::EntryNotFound:
            // Nothing stored is an answer, for a read and an erase alike.
            a.ok = true;
            // A read then answers ok without a value, which lets the caller tell "none stored"
            // from a keyring that failed.
            break;
        default: a.error = finished->errorString(); break;
        }
        answer(a);
    });
    // The timer ends the wait, not the job. Whole seconds are reported: 30000 gives "30 s", 1500
    // gives "1 s".
    QTimer::singleShot(timeLimitMs, context, [answer, timeLimitMs] {
        answer(SecretAnswer{false, std::nullopt,
                            QStringLiteral("the keyring did not answer within %1 s").arg(timeLimitMs / 1000)});
    });
    // Started last, once the handler and the time limit are in place.
    job->start();
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, int timeLimitMs)
    : m_service(std::move(service))
    , m_timeLimitMs(timeLimitMs)
{ }

QString KeychainSecretStore::name() const
{
    return QStringLiteral("the keyring");
}

void KeychainSecretStore::read(const QString& key, QObject* context, Done done)
{
    // Each call makes its own job, which run takes over.
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    run(job, m_timeLimitMs, context, std::move(done));
}

void KeychainSecretStore::write(const QString& key, const QString& value, QObject* context, Done done)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    run(job, m_timeLimitMs, context, std::move(done));
}

void KeychainSecretStore::erase(const QString& key, QObject* context, Done done)
{
    // Erasing a key that was never stored succeeds, since run treats a missing entry as ok.
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    run(job, m_timeLimitMs, context, std::move(done));
}
