// The lookups of the pay check forms: the employee, whether the date is
// paid, the category of a pay line.
#pragma once

#include "frame/shapes/form.h"
#include "pay/paycheck.h"
#include "platform/status.h"
#include "session/session.h"

namespace pay {

// The rule of the employee field of the check forms: the card by MST:KEY =
// TRN:CD, else (no such card) the employee table in select mode (REQUEST
// kept); the card becomes the check's employee. False when the lookup was
// left without a choice, or when the card could not be read (the
// program-stop window shows the error); TRN:CD gets the code either way.
bool find_employee(Session& s, PayCheck& c);

// Whether a check is stored for the employee and date in the TRN buffer: OK
// when it is; kRecordNotFound when it is not; kNotAvailable with
// kBeingPaidElsewhere when it is held at another station; any other error
// with its text. The buffer keeps what was typed.
Status check_stored(Session& s);

// The "Adjusted For" rule of the pay line forms: the category by ADJ:KEY,
// else chosen from ADJTBL; the line's type then comes from its category.
Verdict pay_line_category(Form& f, Session& s);

}  // namespace pay
