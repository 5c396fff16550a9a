#include "CutOutEditor.h"

#include "Exceptions.h"

TCutOutEditor::TCutOutEditor()
    : picture_(std::make_shared<TPicture>()), undo_(std::make_shared<TPicture>()) {}

void TCutOutEditor::Show(std::unique_ptr<TBitmap> cutOut) {
    picture_->SetGraphic(std::move(cutOut));
    undo_->Assign(picture_.get());
}

void TCutOutEditor::Clear() {
    picture_->SetGraphic(nullptr);
}

void TCutOutEditor::ForgetUndo() {
    undo_->SetGraphic(nullptr);
    lastAction_ = baCommitted;
}

void TCutOutEditor::Apply(int32_t action, const TRect& box, const TEffectSettings& settings) {
    const TEffect* effect = EffectOf(action);
    ZD_ASSERT(effect != nullptr, "Not an effect");
    const TPainting paint = effect->Prepare(action, box, settings);
    undo_->Assign(picture_.get());
    paint(picture_->Bitmap());
    lastAction_ = action;
    following_ = settings;
}

// A failure to read what the effect needs leaves the effect taken back.
bool TCutOutEditor::FollowBox(const TRect& box) {
    const TEffect* effect = EffectOf(lastAction_);
    if (effect == nullptr) {
        lastAction_ = baCommitted;
        return false;
    }
    RestoreUndoState();
    if (effect->SizedByBox)
        following_.Font.SetSize(TextSizeForBox(box));
    effect->Prepare(lastAction_, box, following_)(picture_->Bitmap());
    return true;
}

// Without an undo picture (nothing cut out since the last open or paste) there is nothing to go
// back to, and the picture stays.
bool TCutOutEditor::Undo() {
    const bool restored = undo_->Graphic() != nullptr;
    if (restored)
        RestoreUndoState();
    lastAction_ = baUndone;
    return restored;
}

void TCutOutEditor::StopFollowing() {
    lastAction_ = baCommitted;
}

void TCutOutEditor::RestoreUndoState() {
    picture_->Assign(undo_.get());
}
