/*
 * Installs the factory through which image tracking opens a camera tracker on the given source,
 * passing on the error when the opening fails.
 */
#include "app/ARScenes.h"
#include "ar/ImageTracking.h"
#include "ar/cv/CameraTracker.h"

void UseCameraForAR(const std::string& source) {
    ImageTracking::cameraTracker = [source](std::shared_ptr<const TargetDatabase> database)
        -> engine::Result<std::unique_ptr<Tracker>> {
        auto opened = CameraTracker::Open(std::move(database), {.source = source});
        if (!opened) return engine::Failure(opened.Error());
        return std::unique_ptr<Tracker>(std::move(*opened));
    };
}
