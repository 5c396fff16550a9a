/*
 * Gives every TGraphic its shared behaviour. File loading and saving open a file stream and hand
 * it to the subclass's stream methods. Change and progress reports go to optional handlers, and
 * assignment from classes the subclass does not know is routed here.
 */
#include "Graphic.h"

void TGraphic::LoadFromFile(const std::string& fileName) {
    TFileStream stream(fileName, fmOpenRead);
    LoadFromStream(stream);
}

void TGraphic::SaveToFile(const std::string& fileName) const {
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream);
}

void TGraphic::Changed() {
    // Modified is set before OnChange, so handlers already see the graphic marked.
    Modified = true;
    if (OnChange)
        OnChange(this);
}

const TGraphic* TGraphic::AssignFromOtherClass(const TPersistent* source) {
    const auto* graphic = dynamic_cast<const TGraphic*>(source);
    if (graphic == nullptr) {
        TPersistent::Assign(source);
        return nullptr;
    }
    try {
        graphic->AssignTo(this);
        return nullptr;
    } catch (const EConvertError&) {
        // Only EConvertError turns into a returned source; any other exception from AssignTo
        // passes on to the caller.
        return graphic;
    }
}

void TGraphic::Progress(TProgressStage stage, int percentDone, bool redrawNow, const TRect& rect,
                        const std::string& message) {
    if (OnProgress)
        OnProgress(this, stage, percentDone, redrawNow, rect, message);
}
