#include "tracking/types.h"

namespace talvor {

const char* face_status_name(FaceStatus status) {
  switch (status) {
    case FaceStatus::Ok:
      return "Ok";
    case FaceStatus::NoFace:
      return "NoFace";
    case FaceStatus::Limited:
      return "Limited";
    case FaceStatus::Unavailable:
      break;
  }
  return "Unavailable";
}

}  // namespace talvor
