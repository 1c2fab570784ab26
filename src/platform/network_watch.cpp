// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/network_watch.h"

#include "core/log_categories.h"

#include <QNetworkInformation>
#include <QTimer>

#include <utility>

NetworkWatch::NetworkWatch(QObject* parent)
    : QObject(parent)
{ }

void NetworkWatch::start()
{
    if (std::exchange(m_started, true))
        return;
    QTimer::singleShot(0, this, [this] {
        if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
            qCInfo(lcNetwork).noquote() << QStringLiteral(
                "the system reports no network changes; retries go on by time");
            return;
        }
        QNetworkInformation* info = QNetworkInformation::instance();
        m_watching = true;
        m_last = Reachability(int(info->reachability()));
        connect(info, &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability r) { noteReachability(Reachability(int(r))); });
    });
}

void NetworkWatch::noteReachability(Reachability now)
{
    const Reachability before = std::exchange(m_last, now);
    // Only the way out to the server counts: a cable to a switch with no
    // uplink is Local, and Unknown says nothing either way.
    if (now == Reachability::Online && before != Reachability::Online) {
        qCInfo(lcNetwork).noquote() << QStringLiteral("the system reports the network is back");
        Q_EMIT cameBack();
    }
}
