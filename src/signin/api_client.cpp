// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "signin/api_client.h"

#include "core/json_text.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Other 3xx statuses, such as 304, count as ordinary responses and go to the caller.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host() == b.host()
        && a.port(a.scheme() == QLatin1String("https") ? 443 : 80)
        == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// Whether Qt's error only classifies the HTTP status of a response that
// arrived whole, rather than telling of a failed exchange (network, proxy
// connection or protocol failures).
bool isHttpStatusError(QNetworkReply::NetworkError e)
{
    using E = QNetworkReply;
    // Qt numbers plain network errors from 1 to 99 and groups proxy, content, protocol and server
    // errors from 100 up. The cases listed are those above 100 that still mean a broken exchange.
    // A 404 (ContentNotFoundError, 203) therefore gives true, and an unknown host (3) gives false.
    switch (e) {
    case E::ProxyConnectionRefusedError:
    case E::ProxyConnectionClosedError:
    case E::ProxyNotFoundError:
    case E::ProxyTimeoutError:
    case E::UnknownProxyError:
    case E::ProtocolUnknownError:
    case E::ProtocolFailure: return false;
    default: return int(e) == 0 || int(e) >= 100;
    }
}

// Checks that the text forms a URL we may fetch; returns the failure, if any.
std::optional<ApiResult> checkUrl(const QString& text, QUrl* url)
{
    *url = QUrl(text, QUrl::StrictMode);
    // Only text that does not parse is InvalidUrl; a URL that parses but cannot be fetched is
    // reported as Exchange.
    if (!url->isValid())
        // Qt appends a dump of the parser state after "; source was".
        return ApiResult::fromFailure(ApiResult::Failure::InvalidUrl,
                                      QStringLiteral("Invalid URL \"%1\": %2")
                                          .arg(text, url->errorString().section(QStringLiteral("; source was"), 0, 0)));
    const QString scheme = url->scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        // Text such as "localhost/api" parses as a bare path with no scheme, so the missing host
        // is the more useful message.
        if (url->scheme().isEmpty())
            return ApiResult::fromFailure(ApiResult::Failure::Exchange,
                                          QStringLiteral("No host specified in URL \"%1\"").arg(text));
        return ApiResult::fromFailure(
            ApiResult::Failure::Exchange,
            QStringLiteral("Unsupported scheme \"%1\" in URL \"%2\"").arg(url->scheme(), text));
    }
    if (url->host().isEmpty())
        return ApiResult::fromFailure(ApiResult::Failure::Exchange,
                                      QStringLiteral("No host specified in URL \"%1\"").arg(text));
    return std::nullopt;
}

// One exchange, with its redirects. Lives until it has called back (or its
// context is gone) and then deletes itself with its network manager.
class Exchange : public QObject
{
public:
    Exchange(QObject* context, int timeLimitMs, ApiClient::Callback done)
        : m_context(context)
        , m_timeLimitMs(timeLimitMs)
        , m_done(std::move(done))
    {
        m_nam = new QNetworkAccessManager(this);
        // Redirects are left to onFinished, which decides for each hop whether to follow it and
        // which headers go along.
        m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        // Qt's transfer timeout restarts with every byte, so a server that
        // trickles could hold the caller for ever; our own deadline below
        // bounds the exchange as a whole, redirects included.
        m_nam->setTransferTimeout(0);
        // Abandon the exchange when whoever asked for it goes away.
        if (context)
            connect(context, &QObject::destroyed, this, [this] { abandon(); });
    }

    // Called once per object. `postFollowsOnly303` matters only for a request that is not a GET:
    // when true, a 303 is followed and other redirects are returned as responses; when false, none
    // is followed. The deadline starts here and not in send(), so later hops share the same time
    // limit.
    void start(const QString& urlText, QByteArray method, Headers headers, QByteArray body, bool postFollowsOnly303)
    {
        m_postFollowsOnly303 = postFollowsOnly303;
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { timedOut(); });
        m_deadline.start(m_timeLimitMs);
        QUrl url;
        if (auto failure = checkUrl(urlText, &url)) {
            // Completion is always later, never inside the call.
            QTimer::singleShot(0, this, [this, f = *failure] { finish(f); });
            return;
        }
        send(url, std::move(method), std::move(headers), std::move(body));
    }

private:
    // Runs for the first request and again for each redirect. The URL, method and headers are
    // stored because onFinished needs them to resolve and build the next hop; the body is not,
    // since a redirect carries none.
    void send(const QUrl& url, QByteArray method, Headers headers, QByteArray body)
    {
        m_url = url;
        m_method = method;
        m_headers = headers;
        QNetworkRequest request(url);
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        request.setHeader(QNetworkRequest::UserAgentHeader, ApiClient::userAgent());
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setTransferTimeout(0);
        m_reply = method == "GET" ? m_nam->get(request) : m_nam->sendCustomRequest(request, method, body);
        connect(m_reply, &QNetworkReply::finished, this, [this] { onFinished(); });
    }

    void onFinished()
    {
        QNetworkReply* reply = m_reply;
        // Cleared first, so that a later timeout does not abort a reply that has already ended.
        // deleteLater is needed because this runs inside the reply's own signal; the reply stays
        // readable until control returns to the event loop.
        m_reply = nullptr;
        reply->deleteLater();
        const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A refused connection has no status at all. A connection lost halfway through the body
        // has one, perhaps 200, but its error is a network error, so a partial body is not passed
        // on as a response.
        if (!statusAttr.isValid() || !isHttpStatusError(reply->error())) {
            finish(ApiResult::fromFailure(ApiResult::Failure::Exchange, reply->errorString()));
            return;
        }
        const int status = statusAttr.toInt();
        const QByteArray location = reply->rawHeader("Location");
        const bool follow =
            isRedirect(status) && !location.isEmpty() && (m_method == "GET" || (m_postFollowsOnly303 && status == 303));
        if (follow) {
            // Counts before comparing: exactly MaxRedirects hops are allowed and the next one
            // fails.
            if (++m_redirects > ApiClient::MaxRedirects) {
                finish(ApiResult::fromFailure(
                    ApiResult::Failure::Exchange,
                    QStringLiteral("Too many redirects (more than %1)").arg(ApiClient::MaxRedirects)));
                return;
            }
            const QUrl next = m_url.resolved(QUrl::fromEncoded(location));
            QUrl checked;
            if (auto failure = checkUrl(next.toString(QUrl::FullyEncoded), &checked)) {
                // The bad address came from the server and not from the caller, so it must not be
                // reported as InvalidUrl.
                failure->failure = ApiResult::Failure::Exchange;
                finish(*failure);
                return;
            }
            // A redirect continues as a GET without a body; the token is
            // not handed to another origin.
            Headers headers;
            for (const auto& h : m_headers) {
                if (h.first.compare("Content-Type", Qt::CaseInsensitive) == 0)
                    continue;
                // Compares with the hop just left, as m_url changes only in send(). Each hop
                // copies from the previous hop's headers, so a token once dropped stays dropped
                // even if a later redirect leads back.
                if (h.first.compare("Authorization", Qt::CaseInsensitive) == 0 && !sameOrigin(m_url, checked))
                    continue;
                headers << h;
            }
            // From here m_method is GET, so further redirects of any kind are followed even if the
            // exchange began as a POST.
            send(checked, "GET", headers, {});
            return;
        }
        ApiResponse response;
        response.status = status;
        if (reply->hasRawHeader("Content-Type"))
            response.contentTypeHeader = reply->rawHeader("Content-Type");
        response.bodyData = reply->readAll();
        finish(ApiResult::fromResponse(std::move(response)));
    }

    void timedOut()
    {
        // There is no reply while an invalid-URL failure waits in the event queue. The disconnect
        // must precede abort(), which emits finished at once and would report a cancelled exchange
        // in place of the timeout.
        if (m_reply) {
            QNetworkReply* reply = m_reply;
            m_reply = nullptr;
            reply->disconnect(this);
            reply->abort();
        }
        finish(ApiResult::fromFailure(
            ApiResult::Failure::TimedOut,
            QStringLiteral("The service did not answer within %1").arg(durationText(m_timeLimitMs))));
    }

    static QString durationText(int ms)
    {
        // 30000 gives "30 s", 1500 gives "1500 ms".
        return ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000) : QStringLiteral("%1 ms").arg(ms);
    }

    // Every result passes through here, and the first one wins: a timeout and a queued URL failure
    // may both arrive, yet the callback runs at most once.
    void finish(const ApiResult& result)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_deadline.stop();
        // What the rest of the function needs is moved into locals, so no member is touched once
        // the callback has started, whatever it does.
        ApiClient::Callback done = std::move(m_done);
        QPointer<QObject> context = m_context;
        const bool hadContext = m_hadContext;
        deleteLater();
        // A null pointer alone is ambiguous: a caller who gave no context still gets the callback,
        // one whose context has died does not.
        if (hadContext && !context)
            return;
        if (done)
            done(result);
    }

    // Ends the exchange without calling back. Setting m_finished also silences a failure already
    // queued by start().
    void abandon()
    {
        m_finished = true;
        m_deadline.stop();
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->abort();
        }
        deleteLater();
    }

    QPointer<QObject> m_context;
    // Must stay declared after m_context, because members are initialised in declaration order and
    // this reads it.
    bool m_hadContext = m_context != nullptr;
    int m_timeLimitMs;
    ApiClient::Callback m_done;
    QTimer m_deadline;
    QNetworkAccessManager* m_nam = nullptr;
    // Owned by the network manager, and so deleted with it if nothing deletes it earlier.
    QNetworkReply* m_reply = nullptr;
    QUrl m_url;
    QByteArray m_method;
    Headers m_headers;
    bool m_postFollowsOnly303 = false;
    int m_redirects = 0;
    bool m_finished = false;
};

} // namespace

ApiClient::ApiClient(QString baseUrl, QObject* parent)
    : ApiClient(std::move(baseUrl), DefaultTimeLimitMs, parent)
{ }

ApiClient::ApiClient(QString baseUrl, int timeLimitMs, QObject* parent)
    : QObject(parent)
    , m_baseUrl(std::move(baseUrl))
{
    setTimeLimitMs(timeLimitMs);
}

void ApiClient::setTimeLimitMs(int ms)
{
    // The assertion stops debug builds; in release builds the clamp turns 0 or a negative limit
    // into 1 ms. Exchanges already running keep the limit they were created with.
    Q_ASSERT(ms > 0);
    // A limit of zero or less would end every exchange before it began.
    m_timeLimitMs = qMax(1, ms);
}

QString ApiClient::loginUrl() const
{
    return m_baseUrl + QStringLiteral("/api/login");
}
QString ApiClient::userUrl() const
{
    return m_baseUrl + QStringLiteral("/api/user");
}

QByteArray ApiClient::userAgent()
{
    // STATION_VERSION must be a string literal, as it is joined to its neighbours at compile time;
    // qVersion() reports the Qt library loaded at run time.
    return QByteArray("BrindlecotPrintStation/" STATION_VERSION " (Qt ") + qVersion() + ')';
}

QByteArray ApiClient::loginBody(const QString& email, const QString& password)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    // toStdString gives UTF-8, the encoding nlohmann::json expects of its strings.
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    // Compact, and non-ASCII characters go out as UTF-8 rather than \u escapes.
    return QByteArray::fromStdString(compactJsonUtf8(body));
}

void ApiClient::postLogin(const QString& email, const QString& password, QObject* context, Callback done)
{
    // No owner is needed, as the exchange deletes itself when it ends. The final `true` lets a 303
    // answer to the login be followed as a GET.
    auto* exchange = new Exchange(context, m_timeLimitMs, std::move(done));
    exchange->start(loginUrl(), "POST",
                    {{"Content-Type", "application/json; charset=utf-8"}, {"Accept", "application/json"}},
                    loginBody(email, password), true);
}

void ApiClient::getCurrentUser(const QString& token, QObject* context, Callback done)
{
    auto* exchange = new Exchange(context, m_timeLimitMs, std::move(done));
    // The final `false` has no effect here, because a GET follows redirects regardless.
    exchange->start(userUrl(), "GET", {{"Authorization", "Bearer " + token.toUtf8()}, {"Accept", "application/json"}},
                    {}, false);
}
