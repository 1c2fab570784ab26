// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "diagnostic_capture.h"
#include "platform/preferences_store.h"
#include "service_double.h"
#include "signin/api_client.h"
#include "signin/sign_in_token.h"
#include "test_files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

// A preferences file in a private folder, the service double, and the
// services the sign-in screens are built on, all real.
class SignInFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(service->started()) << service->startError().toStdString(); }

    QString prefsPath() const { return prefsDir.filePath(QStringLiteral("prefs/preferences.json")); }

    // Writes the file an earlier run would have left.
    void seedPreferences(const QByteArray& json) { writeFile(prefsPath(), json); }

    // What the file holds now, as JSON (null when there is none).
    nlohmann::ordered_json preferencesFile() const
    {
        if (m_preferences)
            m_preferences->flush();
        QFile f(prefsPath());
        if (!f.open(QIODevice::ReadOnly))
            return nullptr;
        return nlohmann::ordered_json::parse(f.readAll().toStdString());
    }

    std::optional<std::string> stored(const char* key) const
    {
        const auto file = preferencesFile();
        const auto it = file.is_object() ? file.find(std::string("station.") + key) : file.end();
        if (!file.is_object() || it == file.end())
            return std::nullopt;
        return it->get<std::string>();
    }

    ApiClient& api(const QString& base = QString(), int timeLimitMs = ApiClient::DefaultTimeLimitMs)
    {
        m_api = std::make_unique<ApiClient>(base.isNull() ? service->baseUrl() : base, timeLimitMs);
        return *m_api;
    }

    // A new store on the same file, as the next start of the station has.
    PreferencesStore& restart()
    {
        m_token.reset();
        m_preferences.reset(); // its writes land before the next start reads the file
        m_preferences = std::make_unique<PreferencesStore>(prefsPath());
        m_token = std::make_unique<SignInToken>(*m_preferences, nullptr);
        return *m_preferences;
    }
    PreferencesStore& preferences() { return m_preferences ? *m_preferences : restart(); }
    // The token kept in that file (these tests bring no keyring).
    SignInToken& token()
    {
        preferences();
        return *m_token;
    }

    std::unique_ptr<ServiceDouble> service = std::make_unique<ServiceDouble>();
    QTemporaryDir prefsDir;

private:
    std::unique_ptr<PreferencesStore> m_preferences;
    std::unique_ptr<SignInToken> m_token;
    std::unique_ptr<ApiClient> m_api;
};
