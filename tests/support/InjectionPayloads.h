#pragma once

// Classic SQL-injection texts, and a few aimed at each engine's own quoting, for every
// path that puts typed text near SQL.
namespace testsupport {

inline const char* const kInjectionPayloads[] = {
    "' OR '1'='1",
    "' OR 1=1 --",
    "\" OR \"\"=\"",
    "\" OR 1=1 --",
    "x\"; DROP TABLE Clientes; --",
    "'; DELETE FROM Users; --",
    "admin'--",
    "admin\" --",
    "1 OR 1=1",
    "1; UPDATE Users SET password = 'x'",
    "Robert'); DROP TABLE Clientes;--",
    "\") UNION SELECT login, password FROM Users --",
    "]; DROP TABLE Servicos; --",
    "`; DROP TABLE Servicos; --",
    "/* */ OR 1=1 /*",
    "x\" AND (SELECT count(*) FROM Users) > 0 AND \"a\"=\"a",
    "\\\"; DROP TABLE Clientes; --",
    "\"\"\"\"; ATTACH DATABASE '/tmp/x.db' AS x; --",
    "%\" OR \"a\" LIKE \"%",
    "nome\r\nDELETE FROM Clientes",
    "\xE2\x80\x9D OR 1=1 -- aspas tipográficas",
    "TRUE OR TRUE",
    "$1 $$ E'\\' U&'x'",  // PostgreSQL's parameters, dollar quotes and escape forms
};

}  // namespace testsupport
