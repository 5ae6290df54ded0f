// Refusals the program goes on after (errors/refusals.h names them): a change of drive or
// folder, a read of a folder, or a delete, that the file system refused. The user is shown the
// error's message in a box, and the program keeps running; every other run-time error still
// ends it through the report.
#pragma once

#include <functional>
#include <span>

#include "errors/refusals.h"
#include "forms/toolkit.h"

namespace frame {

/// Runs `action`. Returns the number of the run-time error it raised when that is one of
/// `refusals`, 0 when it raised none; any other error goes on unchanged.
int refusalOf(std::span<const int> refusals, const std::function<void()>& action);

/// Shows the message for run-time error `number` in a message box with an OK button and no
/// title, as the copy error box is, and waits for OK.
void showRefusal(forms::Toolkit& toolkit, int number);

/// Shows run-time error `number` as showRefusal does when it is one of `refusals`; returns
/// whether it did.
bool showIfRefusal(forms::Toolkit& toolkit, int number, std::span<const int> refusals);

}  // namespace frame
