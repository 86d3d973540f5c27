/*
 * Writes a small standalone SWF of the control bar alone, for the scheme page. Its main timeline
 * holds a "control" sprite that CControlBarBuilder fills from the preview's style, switches and
 * colours, and its first frame sets the bar playing and, with "Volume", makes a Sound object.
 * BarPreviewHeight makes the same SizeBar call, so the stage's height matches the bar's.
 */
#include "publish/controlbar/BarPreviewMovie.h"

#include "publish/MovieLayers.h"
#include "publish/ScriptBuilder.h"
#include "publish/controlbar/BarSizing.h"
#include "publish/controlbar/ControlBarBuilder.h"
#include "swf/SwfAction.h"
#include "swf/SwfActionRecord.h"
#include "swf/SwfFrame.h"
#include "swf/SwfMovie.h"
#include "swf/SwfSpriteObject.h"
#include "swf/SwfString.h"

namespace {

constexpr int32_t kTwips = 20;

}  // namespace

int32_t BarPreviewHeight(const SBarPreview& preview) {
    return SizeBar(preview.nWidth, preview.style, true).Total();
}

bool WriteBarPreviewMovie(const SBarPreview& preview, const std::string& path, std::string& why) {
    SBarInputs in;
    in.nTwips = kTwips;
    in.nWidth = preview.nWidth;
    in.size = SizeBar(preview.nWidth, preview.style, true);
    in.switches = preview.switches;
    in.colors = preview.colors;
    in.nTotalFrames = kBarPreviewFrames;
    in.nFrameRate = kBarPreviewRate;

    CSwfMovie movie;
    // The stage is given in twips, 20 to a pixel.
    movie.SetStageSize(preview.nWidth * kTwips, in.size.Total() * kTwips);
    movie.SetFrameRate(uint8_t(kBarPreviewRate));
    CSwfFrame& first = movie.GetFrame(0);
    first.SetBackgroundColor(preview.nBackground);
    // The control sprite's playing variable is set to "1" on the first frame.
    first.AddAction(CSwfAction::SetVariable("/control:playing", "1"));
    if (preview.switches.bVolume) {
        CScriptBuilder sound;
        // Pushes the name "GlobalSound", then an argument count of 0 and the class "Sound"; the
        // new object is stored in GlobalSound, made only when the bar has a volume control.
        sound.Push("GlobalSound").PushInt(0).Push("Sound").Code(kActionNewObject);
        sound.Code(kActionSetVariable);
        sound.AddTo(first);
    }
    auto control = movie.NewTimeline();
    control->SetStageSize(movie.StageWidth(), movie.StageHeight());
    control->SetFrameRate(uint8_t(kBarPreviewRate));
    CControlBarBuilder builder;
    builder.BuildBar(*control, in);
    CSwfSpriteObject sprite(std::move(control), CSwfString("control"));
    sprite.SetLayer(kLayerControl);
    first.AddObject(sprite);
    // The result is unused: the call only reaches the last frame index, the same kBarPreviewFrames
    // that in.nTotalFrames gives the bar.
    movie.GetFrame(kBarPreviewFrames - 1);
    if (!movie.Save(path)) {
        // On failure the movie's error text is handed back in `why`.
        why = movie.Error();
        return false;
    }
    return true;
}
