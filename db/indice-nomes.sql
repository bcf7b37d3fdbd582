-- Builds the name search index (cliente_palavra, palavra_trigrama) for the
-- clients already stored; from then on the triggers on cliente keep it.
-- Safe to run again: it starts from empty.
DELETE FROM palavra_trigrama;
DELETE FROM cliente_palavra;
INSERT IGNORE INTO cliente_palavra (palavra, id, empresa) SELECT DISTINCT palavra, id, empresa FROM cliente_palavras;
INSERT IGNORE INTO palavra_trigrama (trigrama, palavra) SELECT DISTINCT trigrama, palavra FROM palavra_trigramas;
