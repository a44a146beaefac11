#pragma once

// Names the program "Quendal" for the desktop (task bar, message boxes). No display name is
// set: Qt would append it to every window title, and the titles are to read exactly as given.
void SetApplicationTitle();
