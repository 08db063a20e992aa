// The library's descriptor owner, under the name its sources use.
#pragma once

#include "kal/definition/xml/FileDescriptor.h"
