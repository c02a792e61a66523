// The scanner finds a planted secret in every form it claims to know, in files and in the
// processes of a tree, and does not take a longer number for a code: so that its finding
// nothing after a whole session means something.

#include "app_test_fixture.h"
#include "secret_scanner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <unistd.h>

namespace vorlen::test {
namespace {

// Lower-case hex with an even number of digits (64), so that the upper-case copy differs from it
// and fromHex() turns it into 32 whole bytes.
const QByteArray kToken = "3f9c2a7be41d05c68f7e2b91a0d4c3e5f6a7b8c9d0e1f2a3b4c5d6e7f8091a2b";
// The space, `&`, `%` and `=` all change under percent-encoding, and the space also tells the two
// URL styles apart: %20 in one, `+` in the other.
const QByteArray kPassword = "Pw &%= secret 42";
const QByteArray kCode = "482913";

struct PlantCase
{
    // Becomes the test's name suffix, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::function<QByteArray()> content;
    bool found;
};

// Two bytes per character in the host's byte order, without a byte order mark: a 6-digit code
// becomes 12 bytes. The returned array copies the bytes, so it outlives `wide`.
QByteArray utf16(const QByteArray& text)
{
    const QString wide = QString::fromLatin1(text);
    return QByteArray(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
}

// One, two and three spaces after "Bearer" put the token at byte 7, 8 and 9, remainders 1, 2 and 0
// modulo 3, so all three base64 alignments occur. The chunk case starts the token 20 bytes before
// the 1 MiB mark, leaving 44 of its 64 bytes behind it. The two negative cases hold the code with
// digits on both sides, and only fragments of the secrets.
const PlantCase kPlantCases[] = {
    {"Raw", [] { return "token=" + kToken + "\n"; }, true},
    {"UpperCase", [] { return "X-Session: " + kToken.toUpper(); }, true},
    {"UrlEncodedPassword",
     [] { return "password=" + QUrl::toPercentEncoding(QString::fromLatin1(kPassword)); }, true},
    {"FormEncodedPassword",
     [] { return "p=" + QUrl::toPercentEncoding(QString::fromLatin1(kPassword), " ").replace(' ', '+'); },
     true},
    {"Base64OfAHeaderAtOffset0", [] { return ("Bearer " + kToken).toBase64(); }, true},
    {"Base64OfAHeaderAtOffset1", [] { return ("Bearer  " + kToken).toBase64(); }, true},
    {"Base64OfAHeaderAtOffset2", [] { return ("Bearer   " + kToken).toBase64(); }, true},
    {"Base64UrlOfJson", [] { return ("{\"t\":\"" + kToken + "\"}").toBase64(QByteArray::Base64UrlEncoding); },
     true},
    {"Utf16", [] { return utf16("session " + kToken); }, true},
    {"HexDecoded", [] { return "bin:" + QByteArray::fromHex(kToken) + ":end"; }, true},
    {"AcrossAChunkBoundary", [] { return QByteArray((1 << 20) - 20, 'a') + kToken + QByteArray(5000, 'b'); },
     true},
    {"CodeInText", [] { return "Your code is " + kCode + "."; }, true},
    {"CodeInUtf16", [] { return utf16("code=" + kCode + ";"); }, true},
    {"CodeInsideALongerNumber", [] { return "at 17" + kCode + "0051 ms"; }, false},
    {"SomethingElse", [] { return QByteArray("nothing to see: 3f9c2a7be41d 482 913 Pw"); }, false},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const PlantCase& plant, std::ostream* out)
{
    *out << plant.name;
}

class PlantedInAFile : public ::testing::TestWithParam<PlantCase>
{};

// The plant is a hidden file two folders down, so a count of two scanned files also proves that
// the walk descends and takes dot files.
TEST_P(PlantedInAFile, IsFoundInTheFolderExactlyWhenPlanted)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("deep/er")));
    QFile clean(dir.filePath(QStringLiteral("clean.txt")));
    ASSERT_TRUE(clean.open(QIODevice::WriteOnly));
    clean.write("nothing here\n");
    clean.close();
    const QString path = dir.filePath(QStringLiteral("deep/er/.planted"));
    QFile planted(path);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write(GetParam().content());
    planted.close();

    // All three secrets are registered for each case, so a negative case must stay silent for
    // every one of them.
    SecretScanner scanner;
    scanner.addSecret(QStringLiteral("token"), kToken);
    scanner.addSecret(QStringLiteral("password"), kPassword);
    scanner.addCode(QStringLiteral("code"), kCode);
    scanner.scanFolder(dir.path());

    EXPECT_EQ(scanner.filesScanned(), 2);
    if (GetParam().found) {
        ASSERT_FALSE(scanner.hits().isEmpty());
        // One plant may match in several forms, so the number of hits is left open and only their
        // place is checked.
        for (const SecretHit& hit : scanner.hits())
            EXPECT_EQ(hit.where, path) << hit.describe().toStdString();
    } else {
        EXPECT_TRUE(scanner.hits().isEmpty()) << scanner.hitTexts().join(QLatin1Char('\n')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(SecretForms, PlantedInAFile, ::testing::ValuesIn(kPlantCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A child's command line and a grandchild's inherited environment.
TEST(SecretScannerProcesses, FindsTheSecretInChildrenAndGrandchildren)
{
    // The token after the script becomes the shell's `$0`: it shows on the command line without
    // being run. The `; :` leaves the shell something to do after `cat`, so it has to start `cat`
    // as a child and not replace itself with it.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PLANTED_SESSION"), QString::fromLatin1(kToken));
    child.setProcessEnvironment(environment);
    // The shell waits for its grandchild `cat`, which waits for input.
    child.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("cat; :"), QString::fromLatin1(kToken)});
    ASSERT_TRUE(child.waitForStarted(30000));

    SecretScanner scanner;
    scanner.addSecret(QStringLiteral("token"), kToken);
    // Each poll begins with an empty scanner, because hits add up over scans. The one hit expected
    // for `cat` is its environment; until the shell has started it there is none.
    const auto scanned = [&] {
        scanner = SecretScanner();
        scanner.addSecret(QStringLiteral("token"), kToken);
        scanner.scanProcessTree(getpid());
        return scanner.hitTexts().filter(QStringLiteral(" cat")).size() == 1;
    };
    EXPECT_TRUE(waitUntil(scanned, 30000))
        << scanner.processesSeen().join(QStringLiteral(", ")).toStdString();
    const QStringList hits = scanner.hitTexts();
    const QString shell = QStringLiteral("%1 sh").arg(child.processId());
    EXPECT_TRUE(hits.contains(QStringLiteral("cmdline of ") + shell + QStringLiteral(": token as raw")))
        << hits.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(hits.contains(QStringLiteral("environ of ") + shell + QStringLiteral(": token as raw")));
    // The token is an argument of the shell only; `cat` merely inherits the variable.
    EXPECT_EQ(hits.filter(QStringLiteral("cmdline of ")).size(), 1) << "cat's own command line is clean";

    // End of input ends `cat`, and with it the shell.
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(30000));
}

} // namespace
} // namespace vorlen::test
