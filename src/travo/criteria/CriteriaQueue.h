#pragma once
// The classification-criteria queue GLO:QCL: its six standard rows, the
// classification of a row by its name, and the key order (QCL:CNSORDEN)
// the queue keeps.

#include "host/session/Session.h"

#include <string>
#include <string_view>
#include <vector>

namespace travo {

using CriteriaQueue = std::vector<host::QCLRow>;

enum class Classification {
    NroCotizacion,
    Via,
    FechaEmision,
    Comprador,
    FechaCierre,
    Proveedor,
    Other,
};

// Names compare case-insensitively and without trailing blanks.
Classification classificationOf(std::string_view name);
inline bool isDate(Classification c) { return c == Classification::FechaEmision || c == Classification::FechaCierre; }

struct StandardCriterion {
    std::string_view name;    // QCL:CLASIFICA
    std::string_view column;  // QCL:CAMPO
};
// "NroCotizacion", "Via", "Fecha de Emision", "Comprador", "Fecha de Cierre",
// "Proveedor", in that order.
const std::vector<StandardCriterion> &standardCriteria();

// A fresh row: priority 0, empty bounds, CLASIFORDEN from the name.
host::QCLRow makeRow(std::string_view name, std::string_view column);
// Adds the six standard rows when the queue is empty; true when it did.
bool fillStandardRows(CriteriaQueue &queue);

// Sort by QCL:CNSORDEN; rows of equal key keep their order.
void sortByKey(CriteriaQueue &queue);
// Takes QCL:CNSORDEN and QCL:CLASIFORDEN from the row's priority and name.
void takeSortKey(host::QCLRow &row);
// Writes the row at `index` back and moves it to its place in key order;
// answers its new index.
std::size_t putInKeyOrder(CriteriaQueue &queue, std::size_t index, const host::QCLRow &row);

// A quotation-number bound as the form writes it back: the number in the
// text, zero-filled to 8 digits (@n08): "45" -> "00000045".
std::string quotationNumberBound(std::string_view typed);

// Gives the row of classification `name` (case-insensitive) the priority
// and the bounds of "NAME=FROM..TO" (TO may be left out: then FROM). Date
// bounds must be dd.mm.yyyy; quotation numbers are zero-filled. False with
// a message for the user when the text is not of that form.
bool applyCriterion(CriteriaQueue &queue, std::string_view spec, int32_t priority, std::string *error);

// The current row of a session's queue: the row fetched, added or written
// last, which the criterion form edits. Kept beside the queue (the queue
// itself is a plain vector of the host's globals).
std::size_t currentCriteriaRow(const host::Session &session);
void setCurrentCriteriaRow(const host::Session &session, std::size_t index);

// Rows that take part: priority above 0.
inline bool isUsed(const host::QCLRow &row) { return row.CNS > 0; }
bool anyUsed(const CriteriaQueue &queue);

} // namespace travo
