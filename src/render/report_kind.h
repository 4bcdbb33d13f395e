// Reports are text. A file that begins like a document, an image, an archive or a program
// would print as pages of binary garbage; it is told apart here by its first bytes.
#pragma once

// Bytes of a file's beginning that ReportKindOfHead looks at.
const int REPORT_HEAD_SIZE = 64;

// The kind of file `head` (its first `count` bytes, fewer for a short file) begins like, in
// words for a message ("a PDF document", "a PNG image", "an ELF program"), or nullptr when it
// may be text. Only signatures that no report begins with are recognised.
const char *ReportKindOfHead(const unsigned char *head, int count);

// The kind of the regular file `name` (see ReportKindOfHead), or nullptr when it may be text
// or is not a regular file: a named pipe or a device is never read here, since its bytes
// would be lost to the report and a read could wait.
const char *ReportKindOfFile(const char *name);
