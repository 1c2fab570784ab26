// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "service_double.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

// Runs a Node server as a child process and drives it over HTTP. The constructor turns the options
// into command-line arguments and waits for the line that announces the address; later calls build
// their URLs from that address, while a failed start leaves it empty and keeps an error text
// instead. Overriding an answer, resetting and listing the received requests all go through one
// blocking helper, so each exchange has ended before the test's next statement.
ServiceDouble::ServiceDouble(Options options)
    : m_options(std::move(options))
{
    // Reads m_options, not the parameter, whose contents have been moved out by now.
    QStringList args{QStringLiteral(STATION_PEERS_DIR "/service/server.mjs"),
                     QStringLiteral("--email"),
                     m_options.email,
                     QStringLiteral("--password"),
                     m_options.password,
                     QStringLiteral("--token"),
                     m_options.token,
                     QStringLiteral("--user-id"),
                     QString::number(m_options.userId),
                     QStringLiteral("--user-name"),
                     m_options.userName};
    if (m_options.https)
        args << QStringLiteral("--https");
    if (m_options.port != 0)
        args << QStringLiteral("--port") << QString::number(m_options.port);
    const QString node = nodeExecutable();
    if (node.isEmpty()) {
        m_error = QStringLiteral("node is not installed");
        return;
    }
    if (!m_process.start(node, args)) {
        m_error = m_process.error();
        return;
    }
    const auto m = m_process.waitForLine(QRegularExpression(QStringLiteral("^service-double listening (\\S+)$")));
    if (!m.hasMatch()) {
        m_error = QStringLiteral("service double did not start: ") + m_process.output();
        return;
    }
    m_baseUrl = m.captured(1);
}

QByteArray ServiceDouble::control(const QByteArray& method, const QString& path, const QByteArray& body)
{
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(m_baseUrl + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = nam.sendCustomRequest(request, method, body);
    // The control channel trusts the double's own self-signed certificate;
    // the station's client never does.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply] { reply->ignoreSslErrors(); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Spins a nested event loop until the reply finishes, so other pending events of the test can
    // run during the call.
    loop.exec();
    const QByteArray data = reply->readAll();
    delete reply;
    return data;
}

void ServiceDouble::override(const QString& route, nlohmann::ordered_json answer)
{
    // Replaces any "route" the caller had put in its own copy of the answer.
    answer["route"] = route.toStdString();
    control("POST", QStringLiteral("/__control/override"), QByteArray::fromStdString(answer.dump()));
}

void ServiceDouble::reset()
{
    control("POST", QStringLiteral("/__control/reset"));
}

QList<ServiceDouble::Request> ServiceDouble::requests()
{
    // Parsing throws if the reply is not JSON, an empty one included.
    const auto list = nlohmann::json::parse(control("GET", QStringLiteral("/__control/requests")).toStdString());
    QList<Request> out;
    for (const auto& r : list) {
        Request req;
        req.method = QByteArray::fromStdString(r["method"].get<std::string>());
        req.url = QByteArray::fromStdString(r["url"].get<std::string>());
        for (const auto& h : r["headers"])
            req.headers.append({QByteArray::fromStdString(h[0].get<std::string>()),
                                QByteArray::fromStdString(h[1].get<std::string>())});
        // Base64 carries bytes through JSON that are not valid UTF-8.
        req.body = QByteArray::fromBase64(QByteArray::fromStdString(r["bodyBase64"].get<std::string>()));
        out.append(req);
    }
    return out;
}

QList<QByteArray> ServiceDouble::Request::headerNames() const
{
    QList<QByteArray> names;
    for (const auto& h : headers)
        names << h.first;
    return names;
}

// An absent header and one with an empty value both give an empty array; headerNames() tells them
// apart.
QByteArray ServiceDouble::Request::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}
