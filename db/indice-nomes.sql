-- Builds the name search index (cliente_palavra, palavra_trigrama) for the
-- clients already stored; from then on the triggers on cliente keep it.
-- Safe to run again: it starts from empty. Repeated rows (a word twice in a
-- name, a piece in many words) are left out by the keys, so the statements
-- stream without sorting millions of rows first.
DELETE FROM palavra_trigrama;
DELETE FROM cliente_palavra;
INSERT IGNORE INTO cliente_palavra (palavra, id, empresa) SELECT palavra, id, empresa FROM cliente_palavras;
INSERT IGNORE INTO palavra_trigrama (trigrama, palavra)
  SELECT substring(w.palavra, s.seq, 3), w.palavra
  FROM (SELECT DISTINCT palavra FROM cliente_palavra) w JOIN seq_1_to_78 s ON s.seq <= char_length(w.palavra) - 2;
