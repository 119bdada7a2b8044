#include "services/session_keeper.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace mensurio {
namespace {

// What the keychain entry holds reads back as the session it was made from, with the mark it was
// kept under or, as earlier versions kept it, none; anything else, such as an entry damaged or
// left by something else, is no session.
TEST(KeptSessionEntry, ReadsBackWhatItKeepsAndNothingElse)
{
    const KeptEntry entry { { { "uid-1", "ada@example.com" }, "refresh-token-1" },
                            "0123456789abcdef" };
    EXPECT_EQ(SessionKeeper::decode(SessionKeeper::encode(entry)), entry);
    EXPECT_FALSE(SessionKeeper::encode(entry).contains("password"));
    const auto earlier = SessionKeeper::decode(
        R"({"uid":"uid-1","email":"ada@example.com","refreshToken":"refresh-token-1"})");
    EXPECT_EQ(earlier, (KeptEntry { entry.session, {} }));

    for (const QByteArray &entry : { QByteArray(), QByteArray("not json"), QByteArray("[1]"),
                                     QByteArray(R"({"uid":"u","email":"a@b.c"})"),
                                     QByteArray(R"({"email":"a@b.c","refreshToken":"t"})"),
                                     QByteArray(R"({"uid":1,"refreshToken":"t"})") })
        EXPECT_EQ(SessionKeeper::decode(entry), std::nullopt) << entry.toStdString();
}

TEST(KeptSessionEntry, OneEntryPerCloudProjectAndProfile)
{
    EXPECT_EQ(SessionKeeper::keyFor("demo-mensurio", "0123456789abcdef"),
              "session:demo-mensurio:0123456789abcdef");
    EXPECT_EQ(SessionKeeper::sharedKeyFor("demo-mensurio"), "session:demo-mensurio");
}

} // namespace
} // namespace mensurio
