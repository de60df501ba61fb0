#pragma once

#include <QByteArray>
#include <optional>
#include <vector>

struct MultipartPart {
    QByteArray name;
    std::optional<QByteArray> filename;  // the filename parameter, when the part has one
    QByteArray contentType;
    QByteArray data;
};

// The parts of a multipart/form-data body, given the request's Content-Type; none when the
// type has no boundary or the body is not framed by it.
std::optional<std::vector<MultipartPart>> parseMultipartForm(const QByteArray& contentType,
                                                             const QByteArray& body);
// The data of the first part of that name, or none.
std::optional<QByteArray> multipartField(const std::vector<MultipartPart>& parts,
                                         const QByteArray& name);
