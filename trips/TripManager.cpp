#include "trips/TripManager.h"

#include "engine/Log.h"

void TripManager::OnStarted() { engine::Log::Info("TripManager start"); }
