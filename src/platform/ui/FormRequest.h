#pragma once
// FormRequest: what an update form does with its primary record for the
// request it was called with (GlobalRequest), without a screen.
//
//   FormRequest r(file, request);
//   r.open(prime);        at opening
//   ... the window shows and edits file.buffer() ...
//   r.complete();         OK: stores as the request asks
//   r.cancel();           Cancel: stores nothing
//   response = r.response();
//
// Insert: open() clears the buffer and runs `prime` (which sets the key and
// any proposed values); complete() adds the row. Change: the buffer holds
// the row the caller loaded; complete() updates it; when the form changed
// the primary key, the row moves: the new row is added and the old one
// removed in one transaction. Delete: complete() removes the row. View:
// nothing is ever stored; complete() just completes.
// After an insert or a change the stored row is read back into the buffer,
// so the caller sees what the database holds. Storing runs in a
// transaction (unless the connection is already in one): a failure stores
// nothing, goes to the file manager's error sink, and leaves the buffer as
// the form had it, so the user can mend it and try again.
// cancel() puts the buffer back as it was when open() ran.

#include "platform/db/Value.h"
#include "platform/file/FileManager.h"
#include "platform/ui/Request.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace ui {

class FormRequest {
public:
    FormRequest(file::FileManager &file, uint8_t request);
    FormRequest(const FormRequest &) = delete;
    FormRequest &operator=(const FormRequest &) = delete;

    uint8_t request() const { return request_; }
    bool viewOnly() const { return request_ == Request::View; }
    // Insert, change or delete: the form stores something on OK.
    bool stores() const;

    void open(const std::function<void(file::Record &)> &prime = {});
    // True when done (the response is then completed); false when the
    // database refused, and nothing was stored.
    bool complete();
    void cancel();
    int response() const { return response_; }

private:
    std::vector<db::Value> snapshot() const;
    void restore(const std::vector<db::Value> &values);
    bool keyChanged() const;
    bool store();
    bool moveRow();
    void missing(const char *operation);

    file::FileManager &file_;
    uint8_t request_;
    int response_ = RequestCancelled;
    std::vector<db::Value> opened_;   // the buffer as open() found it (after priming)
    std::vector<db::Value> before_;   // the buffer before open()
};

} // namespace ui
