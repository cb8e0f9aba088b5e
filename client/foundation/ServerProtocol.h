// Texts that the client and the ticketing server must agree on. The stand-in server includes this
// header too, so the two sides cannot drift apart. No platform types here: both sides build it.
#pragma once

// Name of the session cookie that the server sets at login and expects on every request.
inline constexpr char kSessionCookieName[] = "JSESSIONID";

// The server's success code (login result) and the status of a request that ran to its end.
inline constexpr char kStatusOk[] = "SUCCESS";
