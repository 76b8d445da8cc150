/*
 * Start-up work of three scene components: loading the menu, showing a button by date, and
 * reporting the device model.
 */
#include "shell/SceneUtilities.h"

#include <tuple>

#include "engine/Runtime.h"
#include "engine/UsageEvents.h"

void ObbExtractor::OnCreated() { GetRuntime().GetScenes().LoadNow("Menu"); }

void CheckDate::OnStarted() {
    const engine::LocalDateTime today = GetRuntime().GetPlatform().LocalNow();
    // Year decides before month and day, so 1 January 2020 passes.
    if (std::tie(today.year, today.month, today.day) >= std::make_tuple(2019, 6, 3)) {
        if (engine::Object* button = button_AR.Get()) button->Activate();
    }
}

void AnalyticsDevices::OnCreated() {
    GetRuntime().GetScenes().KeepAcrossLoads(GetObject());
    engine::UsageEvents::Current().Send("PLATAFORMA_ANDROID_DEVICE_" + GetRuntime().GetPlatform().deviceModel);
}
