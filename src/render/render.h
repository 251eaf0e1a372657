// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The template renderer's public entry: render a template file (the
// driver), choose where the output goes (the emit rule), put the state back
// as at program start (the render state).
#pragma once

#include "render/driver.h"
#include "render/emit.h"
#include "render/render_state.h"
