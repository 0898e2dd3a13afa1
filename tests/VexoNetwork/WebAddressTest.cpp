// The one rule for the addresses the application requests, and how an address is shown.

#include "VexoNetwork/WebAddress.h"

#include <gtest/gtest.h>

using brisquel::vexo::Status;
namespace WebAddress = quillmere::WebAddress;

namespace {

struct AddressCase {
    const char* url;
    bool allowed;
    const char* words; // a part of the refusal
};

TEST(WebAddress, httpsOrPlainHttpToThisComputer) {
    const AddressCase cases[] = {
        {"https://updates.example.test/a.xml", true, ""},
        {"HTTPS://Example.COM/Path", true, ""},
        {"http://127.0.0.1:8080/a.xml", true, ""},
        {"http://127.5.6.7/a.xml", true, ""},
        {"http://[::1]/a.xml", true, ""},
        {"http://[::1%25lo]/a.xml", true, ""},
        {"http://[::ffff:127.0.0.1]/a.xml", true, ""},
        {"http://127.1/a.xml", true, ""},
        {"http://LOCALHOST/a.xml", true, ""},
        {"http://updates.example.test/a.xml", false, "is not an https address"},
        {"http://127.0.0.1.example.test/", false, "is not an https address"},
        {"http://[::ffff:8.8.8.8]/", false, "is not an https address"},
        {"ftp://updates.example.test/a.xml", false, "is not an https address"},
        {"file:///tmp/a.xml", false, "is not a web address"},
        {"javascript:alert(1)", false, "is not a web address"},
        {"not an address", false, "is not a web address"},
        {"", false, "An empty address"},
    };
    for (const AddressCase& c : cases) {
        const auto result = WebAddress::check(QUrl(QString::fromUtf8(c.url)));
        EXPECT_EQ(static_cast<bool>(result), c.allowed) << c.url;
        if (!c.allowed) {
            EXPECT_EQ(result.status(), Status::Refused) << c.url;
            EXPECT_TRUE(result.message().contains(QString::fromUtf8(c.words)))
                << result.message().toStdString();
        }
    }
}

TEST(WebAddress, isShownWithoutWhatTheUserWroteOrAPassword) {
    EXPECT_EQ(WebAddress::shown(QUrl(QStringLiteral("https://ann:secret@example.test/in?BODY=private#top"))),
              QStringLiteral("https://example.test/in"));
}

} // namespace
