#pragma once

#include <cstdint>
#include <optional>

#include "platform/web/web_app.h"

// "--seed N" among the page's arguments (the page passes it on from its address, for tests and
// bug reports); none when absent or not a number.
std::optional<uint64_t> seed_argument(int argc, char** argv);

// Hands the frame loop to the page's animation frames, with `app` answering the page's input;
// `app` must live as long as the page.
void run_in_page(WebApp& app);
