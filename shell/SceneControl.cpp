/*
 * Keeps the screen out of upright portrait while the component is enabled, and activates the one
 * object whose name was stored in the settings. The name must be written before the scene starts,
 * since it is read once in OnStarted.
 */
#include "shell/SceneControl.h"

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "shell/SettingsKeys.h"

void SceneControl::OnEnabled() {
    auto& screen = GetRuntime().GetScreen();
    screen.SetOrientation(engine::ScreenOrientation::AutoRotation);
    screen.allowPortrait = false;
    engine::Log::Info("<b>ORIENTATION</b> <color=yellow><b>LandscapeRight</b></color>");
}

void SceneControl::OnDisabled() {
    auto& screen = GetRuntime().GetScreen();
    // Portrait is allowed again before it is requested, undoing the limit set in OnEnabled.
    screen.allowPortrait = true;
    screen.SetOrientation(engine::ScreenOrientation::Portrait);
    engine::Log::Info("<b>ORIENTATION</b> <color=yellow><b>Portrait</b></color>");
}

void SceneControl::OnStarted() {
    const std::string wanted = engine::Settings::Current().ReadText(SettingsKeys::kObjName);
    dictionaryObj.clear();
    if (objNames.size() < objs.size())
        engine::Log::Warning("SceneControl on \"" + GetObject().GetName() + "\": " + std::to_string(objs.size()) +
                             " objects but only " + std::to_string(objNames.size()) + " names; the rest are not selectable");
    // Pairs by index up to the shorter list: three objects with two names give two entries.
    // Surplus names are passed over without a warning.
    for (size_t i = 0; i < objs.size() && i < objNames.size(); ++i) {
        // An authoring error; the first object of a name stays selectable.
        if (!dictionaryObj.emplace(objNames[i], objs[i]).second)
            engine::Log::Error("SceneControl on \"" + GetObject().GetName() + "\": the name \"" + objNames[i] +
                               "\" is given twice");
    }
    auto it = dictionaryObj.find(wanted);
    // An unknown name activates nothing.
    if (it == dictionaryObj.end()) return;
    if (engine::Object* chosen = it->second.Get()) chosen->Activate();
}
