-- Partners, prices, slots and vouchers for the scheduling tests. The user's
-- company is 1; company 2 is another branch.
--
-- Service 10 (CONSULTA CARDIOLOGICA), as company 1 ranks it:
--   never attended: 2 (only a cancelled voucher), 3, 6 - DRA MARIA, 7, 7 - DR ANA, 7 - DR LUIS
--   2026-01-10 10:00: 1 (its later voucher is cancelled), 5 (a company-2 voucher; two addresses in company 1)
--   2026-02-01 08:00: 6 - DR JOAO
--   partner 4 has an address in company 2 only; partner 2's physician 3 has an inactive price.

INSERT INTO especialidade (id, empresa, nome, descricao, termos) VALUES
  (1, 1, 'CARDIOLOGIA', 'CORACAO E VASOS', 'PRESSAO ARRITMIA'),
  (2, 1, 'DERMATOLOGIA', 'PELE', 'ACNE');
INSERT INTO exame (id, empresa, nome, termos) VALUES
  (1, 1, 'ELETROCARDIOGRAMA', 'ECG'),
  (2, 1, 'HEMOGRAMA', 'SANGUE');
INSERT INTO servico (id, empresa, procedimento, descricao, especialidade, exame) VALUES
  (10, 1, 'CONS-CARD', 'CONSULTA CARDIOLOGICA', 1, NULL),
  (11, 1, 'ECG', 'ELETROCARDIOGRAMA DE REPOUSO', 1, 1),
  (12, 1, 'HEMO', 'HEMOGRAMA COMPLETO', NULL, 2),
  (13, 2, 'CONS-DERM', 'CONSULTA DERMATOLOGICA', 2, NULL),
  (14, 1, 'AVAL', 'AVALIACAO SEM PRECO ATIVO', NULL, NULL),
  (15, 1, 'AGUA', 'TESTE D''AGUA', NULL, NULL);

INSERT INTO parceiro (id, nome, telefone, fatendimento) VALUES
  (1, 'CLINICA ALFA', '(71) 1111-1111', 'ORDEM DE CHEGADA'),
  (2, 'CLINICA BETA', '(71) 2222-2222', 'HORA MARCADA'),
  (3, 'LAB GAMA', '(71) 3333-3333', 'JEJUM DE 8H'),
  (4, 'CLINICA DELTA', '(71) 4444-4444', NULL),
  (5, 'CLINICA EPSILON', '(71) 5555-5555', NULL),
  (6, 'CLINICA ZETA', '(71) 6666-6666', NULL),
  (7, 'CLINICA ETA', '(71) 7777-7777', NULL);
INSERT INTO pmedico (id, parceiro, nome) VALUES
  (1, 6, 'DR JOAO'), (2, 6, 'DRA MARIA'), (3, 2, 'DR PEDRO'), (4, 7, 'DR ANA'), (5, 7, 'DR LUIS');
INSERT INTO pendereco (id, parceiro, empresa, logradouro, numero, bairro, cidade, uf, cep, complemento) VALUES
  (1, 1, 1, 'RUA A', '10', 'CENTRO', 'SALVADOR', 'BA', '40000000', 'SALA 1'),
  (2, 2, 1, 'RUA B', '20', 'CENTRO', 'SALVADOR', 'BA', '40000000', ''),
  (3, 3, 1, 'RUA C', '30', 'BARRA', 'SALVADOR', 'BA', '40000000', ''),
  (4, 4, 2, 'RUA D', '40', 'CENTRO', 'FEIRA DE SANTANA', 'BA', '44000000', ''),
  (5, 5, 1, 'RUA E', '50', 'CENTRO', 'SALVADOR', 'BA', '40000000', ''),
  (6, 5, 1, 'RUA E2', '52', 'PITUBA', 'SALVADOR', 'BA', '40000000', ''),
  (7, 6, 1, 'RUA F', '60', 'CENTRO', 'SALVADOR', 'BA', '40000000', ''),
  (8, 1, 2, 'RUA A2', '12', 'CENTRO', 'FEIRA DE SANTANA', 'BA', '44000000', 'TERREO'),
  (9, 7, 1, 'RUA G', '70', 'CENTRO', 'SALVADOR', 'BA', '40000000', '');
INSERT INTO pservico (id, parceiro, servico, medico, valor, comissao, status) VALUES
  (1, 1, 10, 0, 100.00, 20.00, 1),
  (2, 2, 10, 0, 90.00, 15.00, 1),
  (3, 2, 10, 3, 95.00, 15.00, 0),
  (4, 3, 10, 0, 80.00, 10.00, 1),
  (5, 4, 10, 0, 70.00, 10.00, 1),
  (6, 5, 10, 0, 110.00, 20.00, 1),
  (7, 6, 10, 1, 120.0050, 30.0049, 1),
  (8, 6, 10, 2, 125.00, 25.00, 1),
  (9, 7, 10, 0, 60.00, 10.00, 1),
  (10, 7, 10, 4, 65.00, 10.00, 1),
  (11, 7, 10, 5, 66.00, 10.00, 1),
  (12, 1, 11, 0, 40.00, 5.00, 1),
  (13, 3, 12, 0, 20.00, 5.00, 1),
  (14, 4, 13, 0, 150.00, 30.00, 1),
  (15, 1, 14, 0, 10.00, 1.00, 0),
  (16, 3, 15, 0, 10.00, 1.00, 1);

INSERT INTO agenda (id, parceiro, medico, medico2, dthinicial, endereco, status) VALUES
  (101, 1, 0, 0, NOW() + INTERVAL 2 DAY, 1, 1),
  (102, 1, 0, 0, NOW() + INTERVAL 1 DAY, 1, 1),
  (103, 1, 0, 0, NOW() - INTERVAL 1 HOUR, 1, 1),
  (104, 1, 0, 0, NOW() + INTERVAL 3 DAY, 1, 0),
  (105, 1, 0, 0, NOW() + INTERVAL 4 DAY, 1, 1),
  (106, 1, 0, 0, NOW() + INTERVAL 5 DAY, 1, 1),
  (107, 1, 0, 0, NOW() + INTERVAL 6 DAY, 8, 1),
  (108, 6, 1, 0, NOW() + INTERVAL 1 DAY, 7, 1),
  (109, 6, 2, 0, NOW() + INTERVAL 1 DAY, 7, 1),
  (110, 2, 3, 0, NOW() + INTERVAL 1 DAY, 2, 1);

-- Each voucher names its partner, as voucher issue writes it. Partner 7's
-- DR ANA: the newest voucher is cancelled, an older one counts.
INSERT INTO atendimento (id, empresa, empatendimento, parceiro, status, dthcadastro, codbarras) VALUES
  (1, 1, 1, 1, 0, '2026-01-10 10:00:00', '1001'),
  (2, 1, 1, 1, 3, '2026-03-01 09:00:00', '2001'),
  (5, 1, 1, 2, 3, '2026-03-01 09:00:00', '5001'),
  (1, 2, 2, 5, 1, '2026-01-10 10:00:00', '1002'),
  (3, 1, 1, 6, 2, '2026-02-01 08:00:00', '3001'),
  (4, 1, 1, 6, 0, '2025-12-01 08:00:00', '4001'),
  (6, 1, 1, 7, 3, '2026-04-01 08:00:00', '6001'),
  (7, 1, 1, 7, 0, '2026-01-05 08:00:00', '7001');
INSERT INTO iatendimento (id, atendimento, empresa, empatendimento, agenda, parceiro, medico, servico) VALUES
  (1, 1, 1, 1, 106, 1, 0, 12),
  (1, 2, 1, 1, 105, 1, 0, 10),
  (1, 5, 1, 1, 0, 2, 0, 10),
  (1, 1, 2, 2, 0, 5, 0, 10),
  (1, 3, 1, 1, 0, 6, 1, 10),
  (1, 4, 1, 1, 0, 6, 0, 10),
  (1, 6, 1, 1, 0, 7, 4, 10),
  (1, 7, 1, 1, 0, 7, 4, 11);
