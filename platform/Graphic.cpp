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
    Modified = true;
    if (OnChange)
        OnChange(this);
}

void TGraphic::Progress(TProgressStage stage, int percentDone) {
    if (OnProgress)
        OnProgress(this, stage, percentDone);
}
