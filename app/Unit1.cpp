#include "Unit1.h"

#include <QFont>
#include <QScreen>

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    BuildLayout();
    FormCreate();
}

void TForm1::BuildLayout() {
    setWindowTitle(QStringLiteral("Zodidir"));
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    setFont(font);
}

// The window takes 4/5 of the screen in each direction, centred.
void TForm1::FormCreate() {
    const QRect area = screen()->geometry();
    SetClientSize(area.width() / 5 * 4, area.height() / 5 * 4);
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

int TForm1::ClientWidth() const {
    return width();
}

int TForm1::ClientHeight() const {
    return height() - MenuBarHeight();
}

void TForm1::SetClientSize(int width, int height) {
    resize(width, height + MenuBarHeight());
}

int TForm1::MenuBarHeight() const {
    const QWidget* bar = menuWidget();
    return bar != nullptr && !bar->isHidden() ? bar->sizeHint().height() : 0;
}
