#pragma once

#include <QObject>

// Destroys finished HTTP clients on a thread of its own. A client's destructor joins the
// thread its connection ran on, which would hold the calling thread (the engine's, the
// app's main thread) for a few hundred microseconds after every request.
//
// Exchanges still under way when the application object goes are ended then, and every
// client handed over is destroyed before it: no client thread outlives the application.
namespace http_client_closer {

// Takes the client, which must have no parent and belong to the calling thread; its
// connections are closed and its thread joined shortly, away from the caller.
void close(QObject* client);

// While registered, an exchange is ended (deleted) when the application object goes.
// Both on the application's main thread.
void registerExchange(QObject* exchange);
void unregisterExchange(QObject* exchange);

}  // namespace http_client_closer
