#pragma once

#include <cstdint>
#include <memory>

#include "Bitmap.h"
#include "BoxEffects.h"
#include "Picture.h"
#include "Types.h"

// The cut-out being edited and what is painted into it, without windows: the picture, the
// picture before the last effect (the undo state) and the effect that follows the selection
// box. An effect applied at a box follows it: when the box is released at a new place the
// effect is taken back and painted again there with the same settings, until it is committed,
// undone or replaced. Boxes are in picture coordinates.
class TCutOutEditor {
  public:
    TCutOutEditor();

    // Held together with the views that show them.
    const std::shared_ptr<TPicture>& Picture() const { return picture_; }
    const std::shared_ptr<TPicture>& UndoPicture() const { return undo_; }
    // The TBoxAction of the effect that follows the box, or of the state in which none does.
    int32_t LastAction() const { return lastAction_; }

    // A new cut-out: the picture, and the undo state as its copy.
    void Show(std::unique_ptr<TBitmap> cutOut);
    // No cut-out any more.
    void Clear();
    // Another picture was opened or pasted: the undo picture is dropped and nothing follows the
    // box, so that neither brings back a cut-out of the picture before.
    void ForgetUndo();

    // Reads what the effect needs, keeps the picture as the undo state and paints the effect
    // at the box; from then on it follows the box. A failure to read changes nothing.
    void Apply(int32_t action, const TRect& box, const TEffectSettings& settings);
    // The box was released at a new place: the effect that follows it is taken back and
    // painted there, without asking for anything again; the undo state stays the picture from
    // before the effect. Without an effect that follows, nothing follows from now on. Returns
    // whether an effect was painted again.
    bool FollowBox(const TRect& box);
    // Back to the picture before the last effect, when there is one; nothing follows.
    // Returns whether the picture changed.
    bool Undo();
    // Nothing follows the box any more (commit).
    void StopFollowing();

  private:
    void RestoreUndoState();

    std::shared_ptr<TPicture> picture_;
    std::shared_ptr<TPicture> undo_;
    int32_t lastAction_ = baNothing;
    TEffectSettings following_;
};
