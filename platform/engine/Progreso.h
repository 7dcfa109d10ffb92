#pragma once
// How a long output (a PDF, a spreadsheet) tells how far it got and learns that the operator
// wants it stopped.
#include <functional>

namespace motor {

// Called now and then with the work done and the whole work (pages, rows), first with 0 and
// last with the whole. Returning false stops the output, which then leaves no file behind.
using AvanceSalida = std::function<bool(int hecho, int total)>;

} // namespace motor
