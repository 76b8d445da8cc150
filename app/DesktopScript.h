#pragma once
// RegisterScreenshot(runner, shell.get());   // shell may be null: the line then says why it fails
//
// The script line `screenshot FILE [SCALE]`: writes the frame last drawn as a PNG, made
// smaller by SCALE (0 to 1) when given. It needs a window, or --headless --render.
class ScriptRunner;

namespace desktop {
class DesktopShell;
}

void RegisterScreenshot(ScriptRunner& runner, desktop::DesktopShell* shell);
