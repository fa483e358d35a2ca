#pragma once
// The media engine draws with the renderer that suits the machine. The settings file's "RENDERDRIVER" (an SDL
// render driver's name: "software", "opengl", ...; not in the settings dialog) names another for this
// program, unless the environment's SDL_RENDER_DRIVER already names one. Called at start-up, before the first
// player, while the program has no other thread.
void ApplyRenderDriverSetting();
