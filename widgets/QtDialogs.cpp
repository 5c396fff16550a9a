/*
 * Implements the dialog service on Qt's widget dialogs. The file dialogs share their setup: the
 * filter string becomes Qt name filters once, Configure applies the settings, and Run copies the
 * chosen file and filter index back. An open dialog also gets a preview pane when asked for one.
 * The font dialog gains a colour button and converts between pixel heights and points. Message
 * boxes turn each requested button flag into a Qt button with its own caption, and map the clicked
 * button back to a modal result.
 */
#include "QtDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "QtCanvas.h"

namespace {

// Side of the preview's square picture area in pixels; larger pictures are scaled down to fit
// inside it.
constexpr int kPreviewSize = 200;

QColor ToQColor(TColor color) {
    // ColorToRGB is applied first, so the channels are read from a plain RGB value.
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& color) {
    // Alpha is dropped; only the three colour channels carry over.
    return RGB(static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
               static_cast<uint8_t>(color.blue()));
}

QString TitleOr(const std::string& title, const char* fallback) {
    return title.empty() ? QString::fromUtf8(fallback) : QString::fromStdString(title);
}

// The picture under the cursor of the open dialog, scaled to fit, with its size below.
class TPicturePreview : public QWidget {
  public:
    explicit TPicturePreview(QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        picture_ = new QLabel(this);
        picture_->setFixedSize(kPreviewSize, kPreviewSize);
        picture_->setAlignment(Qt::AlignCenter);
        picture_->setFrameShape(QFrame::StyledPanel);
        size_ = new QLabel(this);
        size_->setAlignment(Qt::AlignCenter);
        layout->addWidget(picture_);
        layout->addWidget(size_);
        layout->addStretch();
    }

    void ShowFile(const QString& path) {
        QImageReader reader(path);
        const QSize full = reader.size();
        const QSize box(kPreviewSize, kPreviewSize);
        // large is true when either side exceeds 200; a size the reader cannot report counts as
        // not large.
        const bool large = full.isValid() && full != full.boundedTo(box);
        if (large && reader.supportsOption(QImageIOHandler::ScaledSize))
            reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        const QImage image = reader.read();
        if (image.isNull()) {
            picture_->clear();
            size_->clear();
            return;
        }
        // The label shows the file's full size, falling back to the decoded size when the reader
        // reports none.
        const QSize shown = full.isValid() ? full : image.size();
        // Readers without scaled reading deliver full size, and the image is scaled down here
        // instead.
        const bool fits = image.size() == image.size().boundedTo(box);
        picture_->setPixmap(QPixmap::fromImage(
            fits ? image : image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        size_->setText(QStringLiteral("(%1 x %2)").arg(shown.width()).arg(shown.height()));
    }

  private:
    QLabel* picture_;
    QLabel* size_;
};

void AddPreview(QFileDialog& dialog) {
    // The pane is added only when the dialog's layout is a grid; otherwise the dialog runs without
    // a preview.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (grid == nullptr)
        return;
    auto* preview = new TPicturePreview(&dialog);
    // The pane goes in a new column at the right and spans all existing rows.
    grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    // Each change of the highlighted file redraws the preview.
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &TPicturePreview::ShowFile);
}

void Configure(QFileDialog& dialog, const TOpenDialog& settings, const QStringList& filters) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1, and values outside the range are clamped: 0 selects the first
        // filter, and 9 with three filters selects the third.
        const auto index = std::clamp<qsizetype>(settings.FilterIndex, 1, filters.size());
        dialog.selectNameFilter(filters[index - 1]);
    }
    dialog.setDefaultSuffix(QString::fromStdString(settings.DefaultExt));
    if (!settings.InitialDir.empty())
        dialog.setDirectory(QString::fromStdString(settings.InitialDir));
    if (!settings.FileName.empty())
        dialog.selectFile(QString::fromStdString(settings.FileName));
}

bool Run(QFileDialog& dialog, TOpenDialog& settings, const QStringList& filters) {
    // Cancelling, or accepting with nothing selected, leaves the settings untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    settings.FileName = dialog.selectedFiles().front().toStdString();
    // The chosen filter is found by its text in the same list Configure set, so the stored index
    // is 1-based again; a filter not in the list leaves FilterIndex as it was.
    const auto index = filters.indexOf(dialog.selectedNameFilter());
    if (index >= 0)
        settings.FilterIndex = static_cast<int>(index) + 1;
    return true;
}

// The font dialog's colour choice, which Qt's font dialog lacks. It keeps the colour as given
// (a system colour too) until the user picks another.
class TColorChoice : public QPushButton {
  public:
    TColorChoice(TColor color, QWidget* parent)
        : QPushButton(QString::fromUtf8("色(&C)..."), parent), color_(color) {
        ShowSwatch();
        connect(this, &QPushButton::clicked, this, [this] {
            // The picker starts from the current colour; a cancelled picker returns an invalid
            // colour, which changes nothing.
            const QColor chosen = QColorDialog::getColor(ToQColor(color_), this);
            if (chosen.isValid()) {
                color_ = FromQColor(chosen);
                ShowSwatch();
            }
        });
    }
    TColor Color() const { return color_; }

  private:
    void ShowSwatch() {
        QPixmap swatch(16, 16);
        swatch.fill(ToQColor(color_));
        setIcon(swatch);
    }
    TColor color_;
};

// Puts the colour choice with the underline and strike-out boxes, or below the dialog's parts.
TColorChoice* AddColorChoice(QFontDialog& dialog, TColor color) {
    auto* choice = new TColorChoice(color, &dialog);
    // Takes the first group box that has a layout and any check box inside it. With no such box
    // the button goes into the dialog's own layout, and with no layout it stays unplaced but still
    // owned by the dialog.
    for (auto* box : dialog.findChildren<QGroupBox*>()) {
        if (box->layout() != nullptr && !box->findChildren<QCheckBox*>().isEmpty()) {
            box->layout()->addWidget(choice);
            return choice;
        }
    }
    if (dialog.layout() != nullptr)
        dialog.layout()->addWidget(choice);
    return choice;
}

// The font dialog lists point sizes, and shows its sample as the desktop draws text.
QFont DialogFont(const TFont& font) {
    QFont result = QtFont(font);
    result.setStyleStrategy(QFont::PreferDefault);
    // Divides pixels by kPixelsPerInch and multiplies by 72; for example, 16 pixels at 96 per inch
    // make 12 points.
    result.setPointSizeF(result.pixelSize() * 72.0 / kPixelsPerInch);
    return result;
}

// Takes face, height and style from the dialog; colour and character set stay as they were.
void AssignDialogFont(TFont& font, const QFont& chosen) {
    font.Name = chosen.family().toStdString();
    // The dialog's point size is turned back into pixels; a pixel size, when set, is used as it
    // is.
    const double pixels =
        chosen.pixelSize() > 0 ? chosen.pixelSize() : chosen.pointSizeF() * kPixelsPerInch / 72.0;
    if (pixels > 0)
        font.SetHeight(-static_cast<int>(std::lround(pixels)));
    // The style is rebuilt from the dialog's four flags rather than merged with the old one.
    font.Style = (chosen.bold() ? fsBold : 0) | (chosen.italic() ? fsItalic : 0) |
                 (chosen.underline() ? fsUnderline : 0) | (chosen.strikeOut() ? fsStrikeOut : 0);
}

QString Caption(TMsgDlgType type) {
    switch (type) {
        case mtWarning:
            return QString::fromUtf8("警告");
        case mtError:
            return QString::fromUtf8("エラー");
        case mtInformation:
            return QString::fromUtf8("情報");
        case mtConfirmation:
            return QString::fromUtf8("確認");
        case mtCustom:
            break;
    }
    // A custom message has no type caption and uses the application's name as its title.
    return QApplication::applicationName();
}

QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
        case mtWarning:
            return QMessageBox::Warning;
        case mtError:
            return QMessageBox::Critical;
        case mtInformation:
            return QMessageBox::Information;
        case mtConfirmation:
            return QMessageBox::Question;
        case mtCustom:
            break;
    }
    return QMessageBox::NoIcon;
}

// One row per button flag: the Qt button it becomes, its caption, and the result a click on it
// returns.
struct TButtonKind {
    TMsgDlgBtn button;
    QMessageBox::StandardButton qt;
    const char* caption;
    TModalResult result;
};

constexpr TButtonKind kButtons[] = {
    {mbYes, QMessageBox::Yes, "はい(&Y)", mrYes},
    {mbNo, QMessageBox::No, "いいえ(&N)", mrNo},
    {mbOK, QMessageBox::Ok, "OK", mrOk},
    {mbCancel, QMessageBox::Cancel, "キャンセル", mrCancel},
};

}  // namespace

QStringList QtNameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Walks the parts two at a time: "Bitmap (*.bmp)|*.bmp|All|*.*;*.dib" yields "Bitmap (*.bmp)"
    // and "All (*.* *.dib)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = parts[i + 1].trimmed();
        QString description = parts[i].trimmed();
        const QString ownPatterns = QLatin1Char('(') + patterns + QLatin1Char(')');
        // The check compares against the ';'-separated form, so "(*.a;*.b)" at the end is removed
        // and written again with spaces, while "(*.a *.b)" stays and the patterns are added a
        // second time.
        if (description.endsWith(ownPatterns))
            description = description.chopped(ownPatterns.size()).trimmed();
        // Empty pieces from doubled or trailing semicolons are skipped.
        const QString spaced = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts).join(' ');
        filters.append(description + QStringLiteral(" (") + spaced + QLatin1Char(')'));
    }
    return filters;
}

bool TQtDialogService::ExecuteOpen(TOpenDialog& settings) {
    // activeWindow may be null, in which case the dialog has no parent.
    QFileDialog dialog(QApplication::activeWindow(), TitleOr(settings.Title, "開く"));
    const QStringList filters = QtNameFilters(settings.Filter);
    Configure(dialog, settings, filters);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (settings.ShowPreview)
        AddPreview(dialog);
    return Run(dialog, settings, filters);
}

bool TQtDialogService::ExecuteSave(TSaveDialog& settings) {
    QFileDialog dialog(QApplication::activeWindow(), TitleOr(settings.Title, "名前を付けて保存"));
    const QStringList filters = QtNameFilters(settings.Filter);
    Configure(dialog, settings, filters);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return Run(dialog, settings, filters);
}

bool TQtDialogService::ExecuteColor(TColorDialog& settings) {
    QColorDialog dialog(ToQColor(settings.Color), QApplication::activeWindow());
    dialog.setWindowTitle(QString::fromUtf8("色の設定"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings.Color = FromQColor(dialog.selectedColor());
    return true;
}

bool TQtDialogService::ExecuteFont(TFontDialog& settings) {
    QFontDialog dialog(DialogFont(settings.Font), QApplication::activeWindow());
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QString::fromUtf8("フォント"));
    // The button is owned by the dialog and read after exec returns, while the dialog still
    // exists.
    const TColorChoice* color = AddColorChoice(dialog, settings.Font.Color);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AssignDialogFont(settings.Font, dialog.selectedFont());
    settings.Font.Color = color->Color();
    return true;
}

int TQtDialogService::MessageDlg(const std::string& text, TMsgDlgType type, int buttons) {
    QMessageBox box(IconOf(type), Caption(type), QString::fromStdString(text),
                    QMessageBox::NoButton, QApplication::activeWindow());
    for (const auto& kind : kButtons) {
        // Buttons are added in the table's order, whatever order the flags are combined in.
        if ((buttons & kind.button) != 0)
            box.addButton(kind.qt)->setText(QString::fromUtf8(kind.caption));
    }
    // With no known flag set, a plain OK button keeps the box closable; a click on it maps to mrOk
    // through the table.
    if (box.buttons().isEmpty())
        box.addButton(QMessageBox::Ok);
    box.exec();
    const auto* clicked = box.clickedButton();
    // A click that matches no table row, or no click at all, gives mrCancel.
    for (const auto& kind : kButtons) {
        if (clicked != nullptr && clicked == box.button(kind.qt))
            return kind.result;
    }
    return mrCancel;
}

void TQtDialogService::ShowMessage(const std::string& text) {
    // A plain message is a box with no icon, the application's name as its title and one OK
    // button.
    MessageDlg(text, mtCustom, mbOK);
}

void TQtDialogService::Beep() {
    QApplication::beep();
}
