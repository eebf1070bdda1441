<?php
// Stands in for the service: appends each request's query, decoded, as one JSON line to the
// log named by PELMOR_TEST_LOG and answers with a result code.
file_put_contents(getenv('PELMOR_TEST_LOG'),
                  json_encode($_GET, JSON_UNESCAPED_UNICODE | JSON_UNESCAPED_SLASHES) . "\n",
                  FILE_APPEND | LOCK_EX);
header('Content-Type: text/html; charset=utf-8');
echo '<resultset>1</resultset>';
