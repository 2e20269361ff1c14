#pragma once
// What every program that shows the Talvor module does to its QML engine
// before loading a component: the window, talvor-snapshot and the UI tests.
class QQmlEngine;

namespace talvor {

class AppState;

// Finds the module (qrc:/Talvor), maps the design's font names to installed
// fonts and makes "Inter" the application's font (once per process), gives
// the engine its AppState and the image provider "talvor" for its pictures.
// Returns the engine's AppState, which lives as long as the engine.
AppState& setup_engine(QQmlEngine& engine);

}  // namespace talvor
