#pragma once
// The answer-protocol helper lives in core/ now; this name is kept only so that code written
// against the old place still builds. Include "core/ProtocoloRespuesta.h".
#include "core/ProtocoloRespuesta.h"
