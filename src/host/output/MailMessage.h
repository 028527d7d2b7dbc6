#pragma once
// A mail message with attachments, written as MIME (RFC 5322 / 2045):
// multipart/mixed, a UTF-8 text part and base64 attachments, CRLF lines.
// The same bytes go to the outbox (.eml) and to the SMTP server.

#include <string>
#include <vector>

namespace host::output {

struct MailAttachment {
    std::string fileName;
    std::string contentType = "application/octet-stream";
    std::string data;
};

struct MailMessage {
    std::string from;
    std::vector<std::string> to;
    std::string subject;
    std::string body;
    std::vector<MailAttachment> attachments;

    // The message as MIME text. `boundary` and `date` empty: made up.
    std::string mime(const std::string &boundary = {}, const std::string &date = {}) const;

    static std::string base64Lines(const std::string &data);
    // A header value: as it is when plain ASCII, else an RFC 2047 word.
    static std::string headerText(const std::string &text);
};

} // namespace host::output
