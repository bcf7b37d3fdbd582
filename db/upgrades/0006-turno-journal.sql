-- The journal's turn: one row, locked at the start of every write transaction
-- and released by the server when the transaction ends.

CREATE TABLE IF NOT EXISTS `logsync_turno` (
  `id` INT NOT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

INSERT IGNORE INTO `logsync_turno` (`id`) VALUES (1);
