// The one rule for the addresses the application requests, and how an address is shown.

#include "VexoNetwork/WebAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(WebAddress, HttpsOrPlainHttpToThisComputer) {
    for (const char* allowed :
         {"HTTPS://Example.COM/Path", "http://127.5.6.7:8080/a.xml", "http://[::1%25lo]/a.xml",
          "http://[::ffff:127.0.0.1]/a.xml", "http://127.1/a.xml", "http://LOCALHOST/a.xml"})
        EXPECT_TRUE(quillmere::WebAddress::check(QUrl(QString::fromUtf8(allowed)))) << allowed;
    const std::pair<const char*, const char*> refused[] = {
        {"http://updates.example.test/a.xml", "is not an https address"},
        {"http://127.0.0.1.example.test/", "is not an https address"},
        {"http://[::ffff:8.8.8.8]/", "is not an https address"},
        {"ftp://updates.example.test/a.xml", "is not an https address"},
        {"file:///tmp/a.xml", "is not a web address"},
        {"", "An empty address"}};
    for (const auto& [address, words] : refused) {
        const auto result = quillmere::WebAddress::check(QUrl(QString::fromUtf8(address)));
        EXPECT_TRUE(result.status() == brisquel::vexo::Status::Refused &&
                    result.message().contains(QString::fromUtf8(words)))
            << address;
    }
    EXPECT_EQ(quillmere::WebAddress::shown(QUrl(QStringLiteral("https://ann:secret@e.test/in?BODY=x#top"))),
              QStringLiteral("https://e.test/in"));
}

} // namespace
