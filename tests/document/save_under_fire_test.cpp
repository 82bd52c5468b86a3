#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "support/test_env.h"

// Saving processes killed at random moments: the book is always the old or the
// new one, and the temporary files that killed saves leave are removed by the
// next save.

namespace {

// The text of the book's first text box, or "" when it does not open.
std::string BookText(const QString& path)
{
    CKivelonDoc doc;
    if (!doc.OnOpenDocument(path).Ok())
        return {};
    for (const auto& obj : doc.GetCanvas()->Objects())
        if (obj->GetType() == OBJTYPE_TEXT)
            return obj->Text();
    return "(no text)";
}

void SaveBook(const QString& path, const char* text)
{
    CKivelonDoc doc;
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_TEXT, RECT{10, 10, 200, 60});
    obj->SetPage(1);
    obj->SetText(text);
    doc.GetCanvas()->AddObject(std::move(obj));
    ASSERT_TRUE(doc.OnSaveDocument(path).Ok());
}

// Whatever lies in the folder besides its books.
int Leftovers(const QString& dir)
{
    int n = 0;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
        n += name.endsWith(".kvn") ? 0 : 1;
    return n;
}

struct Fire {
    int kills = 0;
    int corrupt = 0;
    int killsLeavingATemp = 0;
    int mostLeftovers = 0;
};

// Starts the program `kills` times and kills it after a random delay of up to
// `window`, counted from its start or, with `waitReady`, from its "ready" line.
// After each kill the target must hold one of the expected texts.
Fire UnderFire(const QString& program, const QStringList& args, const QString& target,
               const std::vector<std::string>& expected, int kills, std::chrono::microseconds window, bool waitReady)
{
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, long(window.count()));
    const QString dir = QFileInfo(target).absolutePath();
    Fire fire;
    for (int i = 0; i < kills; ++i) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(program, args);
        EXPECT_TRUE(p.waitForStarted());
        if (waitReady) {
            EXPECT_TRUE(p.waitForReadyRead(60000));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished();
        ++fire.kills;
        const std::string text = BookText(target);
        if (std::find(expected.begin(), expected.end(), text) == expected.end()) {
            ++fire.corrupt;
            ADD_FAILURE() << "kill " << i << ": the book holds \"" << text << "\"";
        }
        const int left = Leftovers(dir);
        fire.killsLeavingATemp += left > 0 ? 1 : 0;
        fire.mostLeftovers = std::max(fire.mostLeftovers, left);
    }
    std::printf("%d kills: %d corrupt, %d left a temporary file, at most %d at once\n", fire.kills, fire.corrupt,
                fire.killsLeavingATemp, fire.mostLeftovers);
    return fire;
}

std::chrono::microseconds TimeOfARun(const QString& program, const QStringList& args)
{
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(QProcess::execute(program, args), 0);
    return std::chrono::microseconds(timer.nsecsElapsed() / 1000);
}

void Saver(int megabytes, int kills)
{
    const QString dir = TempDir() + "/fire";
    QDir().mkpath(dir);
    const QString book = dir + "/book.kvn";
    SaveBook(book, "A");
    // Each save removes what the saves before it left; one killed save leaves one.
    Fire fire = UnderFire(QStringLiteral(SAVE_LOOP_BIN), {book, QString::number(megabytes)}, book, {"A", "B"},
                          kills, std::chrono::milliseconds(5 + 10 * megabytes), true);
    EXPECT_EQ(fire.corrupt, 0);
    EXPECT_LE(fire.mostLeftovers, 1);
    SaveBook(book, "C");
    EXPECT_EQ(Leftovers(dir), 0);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"book.kvn"});
}

// Most kills land while the program starts; 50 of them in the suite, 200 in
// the variant run by hand (--gtest_also_run_disabled_tests).
void Convert(int kills)
{
    const QString dir = TempDir() + "/convert";
    QDir().mkpath(dir);
    const QString in = dir + "/in.kvn", out = dir + "/out.kvn";
    SaveBook(in, "new");
    SaveBook(out, "old");
    const auto run = TimeOfARun(KivelonBinary(), {"--convert", in, out});
    ASSERT_EQ(BookText(out), "new");
    SaveBook(out, "old");
    Fire fire = UnderFire(KivelonBinary(), {"--convert", in, out}, out, {"old", "new"}, kills, run, false);
    EXPECT_EQ(fire.corrupt, 0);
    EXPECT_LE(fire.mostLeftovers, 1);
    TimeOfARun(KivelonBinary(), {"--convert", in, out});
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), (QStringList{"in.kvn", "out.kvn"}));
}

}  // namespace

TEST(SaveUnderFire, ConvertOntoAnExistingBook) { Convert(50); }
TEST(SaveUnderFire, DISABLED_ConvertOntoAnExistingBook200Times) { Convert(200); }

TEST(SaveUnderFire, SmallBookSavedInALoop) { Saver(0, 200); }
// About 60 MB a save.
TEST(SaveUnderFire, DISABLED_BigBookSavedInALoop) { Saver(60, 200); }
