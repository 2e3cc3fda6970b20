#pragma once

#include <QMetaType>

// The play state of a clip control, as its buttonClicked signal reports it. A page that receives a
// click starts the clip on stopped, pauses it on playing and resumes it on paused.
enum Luplayer_status : int {
    Luplayer_stopped = 0,
    Luplayer_playing = 1,
    Luplayer_paused = 2,
};

Q_DECLARE_METATYPE(Luplayer_status)
