#include "signin/api_response.h"

#include "core/http_body.h"

std::optional<QString> ApiResponse::bodyText(QString* error) const
{
    return decodeHttpBody(contentTypeHeader, bodyData, error);
}
