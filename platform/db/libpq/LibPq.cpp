// The PostgreSQL client library, loaded on the first call into it. A shop on a database
// file never needs it, and linking it would make every start-up map and relocate it and
// its two dozen dependencies (Kerberos, LDAP, TLS) before the login window can show.
// Each function below stands in for libpq's own: it finds the real one once, with
// dlsym on the library's handle, and calls it.
#include <dlfcn.h>
#include <libpq-fe.h>

#include <QString>
#include <mutex>

#include "platform/rtl/Exceptions.h"

namespace {

constexpr const char* kLibrary = "libpq.so.5";

// call_once makes simultaneous first calls wait for a single dlopen. A failed dlopen is not tried
// again: the handle stays null, and every later call raises the same EDatabaseError, so each
// wrapped function fails with a readable message instead of crashing.
void* Library() {
  static void* handle = nullptr;
  static std::once_flag once;
  // RTLD_NOW resolves all of libpq's own symbols at load time, so a broken install fails here and
  // not in the middle of a query. RTLD_LOCAL keeps those symbols out of the global namespace, so
  // they are reached only through this handle.
  std::call_once(once, [] { handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL); });
  if (handle == nullptr)
    throw EDatabaseError(
        QStringLiteral("A biblioteca do PostgreSQL (%1) não foi encontrada; instale o pacote libpq5.")
            .arg(QLatin1String(kLibrary)));
  return handle;
}

// Function is the pointer type of the libpq-fe.h declaration, which SYMBOL takes with decltype, so
// the cast below gives the real function its declared signature.
template <typename Function>
Function Resolve(const char* name) {
  // A lookup through the library's handle searches only libpq and its dependencies, not this
  // program. That is why it finds the real function and never the wrapper of the same name defined
  // below.
  void* symbol = dlsym(Library(), name);
  if (symbol == nullptr)
    throw EDatabaseError(
        QStringLiteral("A biblioteca do PostgreSQL instalada não tem a função %1.").arg(QLatin1String(name)));
  return reinterpret_cast<Function>(symbol);
}

}  // namespace

// The real function, found on first use.
#define SYMBOL(name)                                            \
  ([]() {                                                       \
    static const auto real = Resolve<decltype(&::name)>(#name); \
    return real;                                                \
  }())

extern "C" {

void PQclear(PGresult* res) {
  SYMBOL(PQclear)(res);
}

char* PQcmdTuples(PGresult* res) {
  return SYMBOL(PQcmdTuples)(res);
}

// The first call that reaches SYMBOL is the one that loads the library, so a missing libpq first
// shows up here or in whichever wrapper runs first.
PGconn* PQconnectdbParams(const char* const* keywords, const char* const* values, int expand_dbname) {
  return SYMBOL(PQconnectdbParams)(keywords, values, expand_dbname);
}

int PQconsumeInput(PGconn* conn) {
  return SYMBOL(PQconsumeInput)(conn);
}

char* PQdb(const PGconn* conn) {
  return SYMBOL(PQdb)(conn);
}

PGresult* PQdescribePrepared(PGconn* conn, const char* stmt) {
  return SYMBOL(PQdescribePrepared)(conn, stmt);
}

int PQenterPipelineMode(PGconn* conn) {
  return SYMBOL(PQenterPipelineMode)(conn);
}

char* PQerrorMessage(const PGconn* conn) {
  return SYMBOL(PQerrorMessage)(conn);
}

PGresult* PQexec(PGconn* conn, const char* query) {
  return SYMBOL(PQexec)(conn, query);
}

PGresult* PQexecParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                       const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                       int resultFormat) {
  return SYMBOL(PQexecParams)(conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats,
                              resultFormat);
}

PGresult* PQexecPrepared(PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues,
                         const int* paramLengths, const int* paramFormats, int resultFormat) {
  return SYMBOL(PQexecPrepared)(conn, stmtName, nParams, paramValues, paramLengths, paramFormats,
                                resultFormat);
}

int PQexitPipelineMode(PGconn* conn) {
  return SYMBOL(PQexitPipelineMode)(conn);
}

void PQfinish(PGconn* conn) {
  SYMBOL(PQfinish)(conn);
}

int PQfmod(const PGresult* res, int field_num) {
  return SYMBOL(PQfmod)(res, field_num);
}

char* PQfname(const PGresult* res, int field_num) {
  return SYMBOL(PQfname)(res, field_num);
}

// Memory that libpq hands out, such as the notifications from PQnotifies, must go back through
// libpq's own free, which this wrapper reaches.
void PQfreemem(void* ptr) {
  SYMBOL(PQfreemem)(ptr);
}

Oid PQftable(const PGresult* res, int field_num) {
  return SYMBOL(PQftable)(res, field_num);
}

int PQftablecol(const PGresult* res, int field_num) {
  return SYMBOL(PQftablecol)(res, field_num);
}

Oid PQftype(const PGresult* res, int field_num) {
  return SYMBOL(PQftype)(res, field_num);
}

PGresult* PQgetResult(PGconn* conn) {
  return SYMBOL(PQgetResult)(conn);
}

int PQgetisnull(const PGresult* res, int tup_num, int field_num) {
  return SYMBOL(PQgetisnull)(res, tup_num, field_num);
}

int PQgetlength(const PGresult* res, int tup_num, int field_num) {
  return SYMBOL(PQgetlength)(res, tup_num, field_num);
}

char* PQgetvalue(const PGresult* res, int tup_num, int field_num) {
  return SYMBOL(PQgetvalue)(res, tup_num, field_num);
}

int PQnfields(const PGresult* res) {
  return SYMBOL(PQnfields)(res);
}

PGnotify* PQnotifies(PGconn* conn) {
  return SYMBOL(PQnotifies)(conn);
}

int PQntuples(const PGresult* res) {
  return SYMBOL(PQntuples)(res);
}

int PQpipelineSync(PGconn* conn) {
  return SYMBOL(PQpipelineSync)(conn);
}

PGresult* PQprepare(PGconn* conn, const char* stmtName, const char* query, int nParams,
                    const Oid* paramTypes) {
  return SYMBOL(PQprepare)(conn, stmtName, query, nParams, paramTypes);
}

void PQreset(PGconn* conn) {
  SYMBOL(PQreset)(conn);
}

char* PQresultErrorField(const PGresult* res, int fieldcode) {
  return SYMBOL(PQresultErrorField)(res, fieldcode);
}

char* PQresultErrorMessage(const PGresult* res) {
  return SYMBOL(PQresultErrorMessage)(res);
}

ExecStatusType PQresultStatus(const PGresult* res) {
  return SYMBOL(PQresultStatus)(res);
}

int PQsendPrepare(PGconn* conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes) {
  return SYMBOL(PQsendPrepare)(conn, stmtName, query, nParams, paramTypes);
}

int PQsendQuery(PGconn* conn, const char* query) {
  return SYMBOL(PQsendQuery)(conn, query);
}

int PQsendQueryParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                      const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                      int resultFormat) {
  return SYMBOL(PQsendQueryParams)(conn, command, nParams, paramTypes, paramValues, paramLengths,
                                   paramFormats, resultFormat);
}

int PQsendQueryPrepared(PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues,
                        const int* paramLengths, const int* paramFormats, int resultFormat) {
  return SYMBOL(PQsendQueryPrepared)(conn, stmtName, nParams, paramValues, paramLengths, paramFormats,
                                     resultFormat);
}

// Gives back the processor that was set before, as libpq does.
PQnoticeProcessor PQsetNoticeProcessor(PGconn* conn, PQnoticeProcessor proc, void* arg) {
  return SYMBOL(PQsetNoticeProcessor)(conn, proc, arg);
}

int PQsocket(const PGconn* conn) {
  return SYMBOL(PQsocket)(conn);
}

ConnStatusType PQstatus(const PGconn* conn) {
  return SYMBOL(PQstatus)(conn);
}

PGTransactionStatusType PQtransactionStatus(const PGconn* conn) {
  return SYMBOL(PQtransactionStatus)(conn);
}

}  // extern "C"
