// The one rule for the addresses the application requests, and how an address is shown.

#include "VexoNetwork/WebAddress.h"

#include <gtest/gtest.h>

namespace WebAddress = quillmere::WebAddress;

namespace {

TEST(WebAddress, HttpsOrPlainHttpToThisComputer) {
    const struct {
        const char* url;
        const char* words; // a part of the refusal; null: allowed
    } cases[] = {
        {"HTTPS://Example.COM/Path", nullptr},
        {"http://127.5.6.7:8080/a.xml", nullptr},
        {"http://[::1%25lo]/a.xml", nullptr},
        {"http://[::ffff:127.0.0.1]/a.xml", nullptr},
        {"http://127.1/a.xml", nullptr},
        {"http://LOCALHOST/a.xml", nullptr},
        {"http://updates.example.test/a.xml", "is not an https address"},
        {"http://127.0.0.1.example.test/", "is not an https address"},
        {"http://[::ffff:8.8.8.8]/", "is not an https address"},
        {"ftp://updates.example.test/a.xml", "is not an https address"},
        {"file:///tmp/a.xml", "is not a web address"},
        {"javascript:alert(1)", "is not a web address"},
        {"", "An empty address"},
    };
    for (const auto& c : cases) {
        const auto result = WebAddress::check(QUrl(QString::fromUtf8(c.url)));
        EXPECT_EQ(result.status(), c.words ? brisquel::vexo::Status::Refused : brisquel::vexo::Status::Ok)
            << c.url;
        EXPECT_TRUE(!c.words || result.message().contains(QString::fromUtf8(c.words))) << c.url;
    }
    EXPECT_EQ(WebAddress::shown(QUrl(QStringLiteral("https://ann:secret@example.test/in?BODY=private#top"))),
              QStringLiteral("https://example.test/in"));
}

} // namespace
