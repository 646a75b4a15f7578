// The help document: written once per run outside the program's folder,
// opened with the system's handler, readable for as long as the program
// runs, and removed when the window goes.
#include "support/MainWindowHarness.h"

#include "platform/ShellOpen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QToolButton>
#include <gtest/gtest.h>

using brevlan::test::MainWindowHarness;

namespace {

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = brevlan::setShellOpenHandler([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override { brevlan::setShellOpenHandler(previous); }

    brevlan::ShellOpenHandler previous;
    QList<QUrl> opened;
    MainWindowHarness h;
};

TEST_F(HelpTest, DocumentStaysWhileTheProgramRunsAndGoesAtExit) {
    h.form1->findChild<QToolButton*>("Irc_Faq_SpeedButton")->click();
    const QString path = h.form1->helpDocumentPath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).fileName(), "irc_faq.html");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front().toLocalFile(), path);
    // Not in the program's folder, which may not be writable.
    EXPECT_FALSE(QFileInfo(path).absolutePath().startsWith(h.dir.path()));
    EXPECT_FALSE(QFile::exists(h.folder.helpFile()));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    file.close();
    EXPECT_TRUE(html.contains("<title>Общий FAQ по IRC</title>"));
    EXPECT_TRUE(html.contains("/join"));

    // A slow browser still finds it: the document has no time limit, only
    // the window's end takes it away.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFile::exists(path));

    // Opening it again reuses the same file.
    h.form1->openHelp();
    EXPECT_EQ(h.form1->helpDocumentPath(), path);
    EXPECT_EQ(opened.size(), 2);

    const QString folder = QFileInfo(path).absolutePath();
    h.stop();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QDir(folder).exists());
}

TEST_F(HelpTest, NothingIsWrittenUntilAsked) {
    EXPECT_TRUE(h.form1->helpDocumentPath().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
