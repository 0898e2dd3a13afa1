// The address rule, then one GET through the HTTP layer against a loopback server: every class of hostile
// server ends within bounds with its reason (the one place they are tested), its limits, the proxy choice.

#include "VexoNetwork/HttpRequest.h"
#include "VexoNetwork/NetworkAccess.h"
#include "VexoNetwork/WebAddress.h"
#include "tests/support/BoundedRun.h"
#include "tests/support/HostileAnswer.h"
#include "tests/support/ScopedEnvironment.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using enum brisquel::vexo::Status;
using enum testsupport::HostileAnswer;
using namespace quillmere;
using namespace Qt::Literals::StringLiterals;

namespace {

// Https, or plain http to this computer; look-alikes of this computer are refused.
TEST(WebAddress, HttpsOrPlainHttpToThisComputer) {
    for (const char* allowed :
         {"HTTPS://Example.COM/Path", "http://127.5.6.7:8080/a.xml", "http://[::1%25lo]/a.xml",
          "http://[::ffff:127.0.0.1]/a.xml", "http://LOCALHOST/a.xml"})
        EXPECT_TRUE(WebAddress::check(QUrl(QString::fromUtf8(allowed)))) << allowed;
    for (const char* refused : {"http://127.0.0.1.example.test/", "http://[::ffff:8.8.8.8]/"})
        EXPECT_FALSE(WebAddress::check(QUrl(QString::fromUtf8(refused)))) << refused;
    EXPECT_TRUE(WebAddress::check(QUrl()).message().startsWith(u"An empty address"_s));
    EXPECT_EQ(WebAddress::shown(QUrl(u"https://ann:secret@e.test/in?BODY=x#top"_s)), u"https://e.test/in"_s);
}

// GETs url through the network under stand-in limits (3 redirects, 1 s of silence, 2.5 s, 1 KiB); expects an
// end within bounds in `status`, with `words` and the address in two paragraphs but not the query. The body.
QByteArray expectGet(QUrl url, brisquel::vexo::Status status, const char* words, NetworkAccess& network) {
    url.setQuery(u"BODY=private"_s);
    HttpPolicy policy;
    policy.limits = {3, std::chrono::seconds(1), std::chrono::milliseconds(2500), 1024};
    policy.network = &network;
    HttpRequest request(policy);
    std::optional<brisquel::vexo::Expected<HttpReply>> outcome;
    testsupport::expectWithinBounds(
        testsupport::runBounded([&] { request.start(url, [&](auto reply) { outcome = std::move(reply); }); },
                                [&] { return outcome.has_value(); }));
    if (!outcome)
        return {};
    const QString message = outcome->result().message();
    EXPECT_EQ(*outcome ? Ok : outcome->result().status(), status) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(words)) && !message.contains(u"private"_s) &&
                !message.contains(u"()"_s) && (*outcome || message.contains(u".\n\nhttp"_s)))
        << message.toStdString();
    return *outcome ? (*outcome)->body : QByteArray();
}

template <class Answer> struct Row {
    Answer answer;
    brisquel::vexo::Status status;
    const char* words;
};
using Hostile = Row<testsupport::HostileAnswer>;

class HostileServer : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileServer, EndsWithinBoundsWithItsReason) {
    testsupport::TestHttpServer server;
    NetworkAccess network;
    server.answerEverything(testsupport::hostileAnswer(GetParam().answer));
    QUrl url = server.url(u"/in"_s);
    url.setScheme(GetParam().answer == NoTls ? u"https"_s : u"http"_s);
    expectGet(url, GetParam().status, GetParam().words, network);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, HostileServer,
    ::testing::Values(
        Hostile{Status500WithAHugeBody, Unavailable,
                "a problem on its side (HTTP status 500, Internal Server Error)"},
        Hostile{StatusPhraseWithEscapes, Unavailable, "(HTTP status 503, Down\\u001b[2J)"},
        Hostile{SuccessWithAHugeBody, TooLarge, "larger than 1 kB, more than is read."},
        Hostile{AnnouncingTwoGigabytes, TooLarge, "2 GB announced"},
        Hostile{HeadWithoutEnd, Unavailable, "did not answer within 1 second."},
        Hostile{ChunkedWithoutEnd, TooLarge, "more than 1 kB arrived"},
        Hostile{ChunkedWithABrokenChunkSize, Ok, ""}, // ended as if complete: what it means is the reader's
        Hostile{SizedButCutShort, Unavailable, "closed the connection before its answer was complete"},
        Hostile{UnsizedWithoutEnd, TooLarge, "more than 1 kB arrived"},
        Hostile{DrippingItsHead, Unavailable, "did not answer within 1 second."},
        Hostile{DrippingItsBody, Unavailable, "did not complete its answer within 2.5 seconds."},
        Hostile{Silent, Unavailable, "did not answer within 1 second."},
        Hostile{RedirectLoop, Refused, "redirected the request more than 3 times"},
        Hostile{RedirectToAnotherScheme, Refused, "changes the kind of connection (http to https)"},
        Hostile{RedirectToAFile, Refused, "is not a web address"},
        Hostile{RedirectToPlainHttpElsewhere, Refused, "is not an https address"},
        Hostile{NotHttp, Unavailable, "closed the connection before it answered"},
        Hostile{NoTls, Unavailable, "A secure (TLS) connection to the server could not be made."},
        Hostile{CompressionBomb, Malformed, "sent a compressed answer that could not be unpacked"}),
    [](const auto& row) {
        std::string name = testsupport::nameOf(row.param.answer);
        return name.replace(0, 1, 1, static_cast<char>(std::toupper(name[0])));
    });

// One network, made at the first request: this computer is reached directly, other hosts through the proxy.
TEST(HttpRequest, EdgesOfTheSuccessRangeTheSizeCapAndTheRedirectLimit) {
    const QByteArray cap(1024, 'x');
    const Row<testsupport::HttpAnswer> edges[] = {
        {{.status = 299, .body = "a"}, Ok, ""},
        {{.status = 300, .reason = "M"}, Unavailable, "cannot be used here (HTTP status 300, M)"},
        {{.status = 400}, Unavailable, "The server refused the request (HTTP status 400"},
        {{.status = 404}, NotFound, "has nothing at this address (HTTP status 404"},
        {{.body = cap}, Ok, ""},
        {{.body = cap + "y"}, TooLarge, "1 kB announced"},
        {{.body = cap, .framing = testsupport::HttpAnswer::Framing::Unsized}, Ok, ""},
        {{.body = "abc", .drip = std::chrono::seconds(5)}, Unavailable, "stopped sending for 1 second"},
        {{.status = 307, .headers = {{"Location", "/r2"}}, .body = "moved"}, Ok, ""}, // 3 redirects
    };
    testsupport::TestHttpServer server;
    testsupport::TestHttpServer proxy;
    const testsupport::ScopedEnvironment http("http_proxy", proxy.url().toEncoded());
    const testsupport::ScopedEnvironment https("https_proxy", proxy.url().toEncoded());
    const testsupport::ScopedEnvironment none("no_proxy", QByteArray());
    NetworkAccess network;
    EXPECT_FALSE(network.hasManager());
    server.redirect(u"/r2"_s, "/r1", 301);
    server.redirect(u"/r1"_s, "/r0", 308);
    server.answer(u"/r0"_s, QByteArray("moved"));
    for (const auto& edge : edges) {
        const QString path = u"/%1"_s.arg(&edge - edges);
        SCOPED_TRACE(path.toStdString());
        server.answer(path, edge.answer);
        EXPECT_EQ(expectGet(server.url(path), edge.status, edge.words, network),
                  edge.status == Ok ? edge.answer.body : "");
    }
    expectGet(QUrl(u"http://127.0.0.1:%1/"_s.arg(testsupport::closedPort())), Unavailable,
              "The server refused the connection; it may be down.", network);
    expectGet(QUrl(u"https://updates.example.test/"_s), Unavailable, "", network);
    EXPECT_EQ(network.findChildren<QNetworkAccessManager*>().size(), 1);
    EXPECT_TRUE(proxy.requests.size() == 1 &&
                proxy.requests[0].target.startsWith("updates.example.test:443"));
}

} // namespace
