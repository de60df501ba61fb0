#pragma once

#include <functional>
#include <memory>

#include "core/services/camera_frame_source.h"
#include "shared/image_file_picker.h"

// Picks from the gallery with the file dialog and from the camera with the photo page. The
// still is written to a file of the temporary folder, so it takes the same store step as a
// picked file. With no camera a camera pick throws the camera's failure (the caller's busy
// state ends and the error goes to the log, as for any failed pick).
// `camera` makes the camera for one pick; empty, the machine's default camera.
std::shared_ptr<ImageFilePicker> cameraOrFileImagePicker(
    std::function<std::unique_ptr<CameraFrameSource>()> camera = {});

// Writes a camera still to a new file of the temporary folder (dropping stills of earlier
// picks older than a day) and answers its path, or none when it could not be written.
std::optional<QString> writeCameraStill(const QImage& still);
