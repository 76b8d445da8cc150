#pragma once
// RegisterTripScriptFeatures(runner);   // dump shows slides, dots, months and the share text
//
// What the automation script sees of the trip parts, and the developer's line that asks the
// legacy API for the trip list.
#include <iosfwd>
#include <string>

class ScriptRunner;

void RegisterTripScriptFeatures(ScriptRunner& runner);
// `dev connect-trips`: runs the catalogue's connection to the legacy API (frames in real
// time, up to 15 s), then prints the trips and cruises it left; the error text on failure.
std::string RunConnectTrips(std::ostream& out);
