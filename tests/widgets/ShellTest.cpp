/*
 * Tests the shell helpers. ShellOpenDocument resolves a relative name against a working folder and
 * opens it as a file URL. ShellOpenUrl passes on only strings that carry a scheme. ShellAbout
 * shows a message box. TUrlRecorder registers itself with QDesktopServices as the handler for the
 * given schemes, so requests are recorded instead of starting programs, and it unregisters those
 * schemes when destroyed.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QMessageBox>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include "ModalAnswer.h"
#include "Shell.h"

namespace {

// Takes the desktop's requests instead of starting programs.
class TUrlRecorder : public QObject {
    Q_OBJECT
  public:
    explicit TUrlRecorder(const QStringList& schemes) : schemes_(schemes) {
        for (const auto& scheme : schemes_)
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    ~TUrlRecorder() override {
        for (const auto& scheme : schemes_)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> opened;

  public slots:
    void Open(const QUrl& url) { opened << url; }

  private:
    QStringList schemes_;
};

TEST(Shell, OpensADocumentFromTheWorkingFolder) {
    TUrlRecorder recorder({"file"});
    EXPECT_TRUE(ShellOpenDocument("readme.txt", "/opt/zodidir"));
    EXPECT_TRUE(ShellOpenDocument("/tmp/other.txt", "/opt/zodidir"));
    EXPECT_EQ(recorder.opened,
              (QList<QUrl>{QUrl("file:///opt/zodidir/readme.txt"), QUrl("file:///tmp/other.txt")}));
}

TEST(Shell, OpensOnlyWholeAddressesInTheBrowser) {
    TUrlRecorder recorder({"https", "http"});
    EXPECT_TRUE(ShellOpenUrl("https://example.org/zodidir/"));
    // Both calls return false without reaching the handler, which is why only one URL is recorded.
    EXPECT_FALSE(ShellOpenUrl(""));
    EXPECT_FALSE(ShellOpenUrl("no scheme here"));
    EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl("https://example.org/zodidir/")});
}

TEST(Shell, AboutBoxShowsBothLinesAndTheIcon) {
    QWidget owner;
    QPixmap icon(32, 32);
    icon.fill(Qt::blue);
    owner.setWindowIcon(icon);
    owner.show();

    QString title;
    QString text;
    bool hasIcon = false;
    AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        hasIcon = !box->iconPixmap().isNull();
        box->accept();
    });
    // The title is the first line followed by " のバージョン情報". The text is both lines joined by a
    // newline, and the icon comes from the owner's window icon.
    ShellAbout(&owner, "Zodidir Ver 1.00", "写真の切り抜き");
    EXPECT_EQ(title, QStringLiteral("Zodidir Ver 1.00 のバージョン情報"));
    EXPECT_EQ(text, QStringLiteral("Zodidir Ver 1.00\n写真の切り抜き"));
    EXPECT_TRUE(hasIcon);
}

}  // namespace

#include "ShellTest.moc"
