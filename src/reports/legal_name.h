// The employee's legal name and address for the W-2 e-file: the stored
// record (EMPNAME.DAT) when there is one, otherwise taken from the card.
#pragma once

#include "data/files.h"
#include "platform/status.h"
#include "session/session.h"

namespace pay {

// The card's name and address split the way the e-file wants them: the
// name's last word is the last name (a last word JR, SR, II, III, IV or V,
// with or without a period, is the suffix and the word before it the last
// name), its first word the first name, the words between the middle name;
// the card's street is the delivery address, its ZIP "12345-6789" the ZIP
// and its extension. Fields longer than the record's are cut: the operator
// corrects them in the legal name window.
LgnRec legal_name_from_card(const MstRec& card);

// The stored legal name of the card's employee into *out, or the one taken
// from the card when none is stored (OK both). A read error other than "not
// found" is returned with the file's name in front, *out then taken from the
// card.
Status read_legal_name(Session& s, const MstRec& card, LgnRec* out);

}  // namespace pay
