#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Canvas.h"
#include "Clipboard.h"
#include "ImageControl.h"
#include "NValEdit.h"
#include "PictureView.h"
#include "ScriptedDialogs.h"
#include "SelShape.h"
#include "TestPictures.h"
#include "Unit1.h"
#include "Unit2.h"

inline void PrintTo(const QRect& rect, std::ostream* os) {
    *os << rect.x() << ", " << rect.y() << ", " << rect.width() << ", " << rect.height();
}
inline void PrintTo(const QPoint& point, std::ostream* os) {
    *os << point.x() << ", " << point.y();
}

// A main window on a settings file of its own in a fresh folder, with scripted dialogs and
// the clipboard in memory, shown offscreen.
class MainWindowTest : public testing::Test {
  protected:
    MainWindowTest() { Clipboard().Clear(); }

    void SetUp() override {
        form = std::make_unique<TForm1>(SettingsPath());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    void TearDown() override {
        // Closing writes the settings: only into this test's folder.
        form->close();
    }

    std::string SettingsPath() const { return Path("Zodidir.ini"); }
    std::string Path(const std::string& name) const {
        return (dir.path() + "/").toStdString() + name;
    }

    std::string SettingsText() const {
        std::ifstream file(SettingsPath(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string WriteBitmap(const std::string& name, TBitmap& bitmap) const {
        const std::string path = Path(name);
        bitmap.SaveToFile(path);
        return path;
    }

    std::string WritePicture(const std::string& name, int width, int height,
                             const std::function<TColor(int, int)>& color = Distinct) const {
        return WriteBitmap(name, *MakeBitmap(width, height, color));
    }

    // Opens a picture the way the user does, through the open dialog.
    void Open(const std::string& path) {
        dialogs->openAnswers.push_back({true, path});
        form->Open1->trigger();
    }

    TBitmap& Shown() const { return dynamic_cast<TBitmap&>(*form->Image1->Picture().Graphic()); }
    TGraphic* CutOut() const { return form->Form2->Image1->Picture().Graphic(); }
    TBitmap& CutOutBitmap() const { return dynamic_cast<TBitmap&>(*CutOut()); }

    struct TBox {
        int Left, Top, Width, Height;
        friend bool operator==(const TBox&, const TBox&) = default;
        friend std::ostream& operator<<(std::ostream& os, const TBox& b) {
            return os << b.Left << ", " << b.Top << ", " << b.Width << ", " << b.Height;
        }
    };
    TBox Box() const {
        const TSelShape& s = *form->SelShape1;
        return {s.Left(), s.Top(), s.Width(), s.Height()};
    }
    TBox Fields() const {
        return {
            static_cast<int>(form->NValEdit1->Value()), static_cast<int>(form->NValEdit2->Value()),
            static_cast<int>(form->NValEdit3->Value()), static_cast<int>(form->NValEdit4->Value())};
    }
    std::string Status() const { return form->Panel2->text().toStdString(); }
    std::string ComboText() const { return form->ComboBox1->currentText().toStdString(); }

    // Types a value into a field and presses Enter there.
    void Enter(TNValEdit* field, int value) {
        field->SetValue(value);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Makes the main window the active one, where the keyboard and focus changes go.
    void Activate() {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Clicks into a field and types there, as the user does.
    void TypeInto(TNValEdit* field, const QString& keys) {
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(field->hasFocus());
        QTest::keyClicks(field, keys);
    }

    std::vector<TColor> CutOutPixels() const { return Pixels(CutOutBitmap()); }

    QTemporaryDir dir;
    TScriptedDialogScope dialogs;
    std::unique_ptr<TForm1> form;
};
